// Formatted string literals: literal pieces and replacement fields with the conversions s, r
// and a, a width with alignment for any text, and the presentations d, x, X, o and b for
// integers. Padding is always spaces; widths count code points.
#include <fmt/format.h>

#include <bitset>
#include <charconv>
#include <string>
#include <vector>

#include "kit/debug_text.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/text_forms.hpp"
#include "union_types/type_string.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"

namespace qel::various::expression_evaluator {

using namespace layout_types;

namespace {

std::size_t code_points(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool is_presentation(char c) { return c == 'd' || c == 'x' || c == 'X' || c == 'o' || c == 'b'; }

enum class Conversion { None, Str, Repr, Ascii };

}  // namespace

std::expected<std::string, std::string> apply_format_width(std::string_view text, std::string_view spec) {
    if (spec.empty()) return std::string(text);
    auto unsupported = [&] {
        return std::unexpected(fmt::format(
            "unsupported f-string format specifier {}; supported specifications are width/alignment for strings and "
            "integers",
            kit::debug_str(spec)));
    };
    char align = '>';
    std::string_view width_part = spec;
    if (spec[0] == '<' || spec[0] == '>' || spec[0] == '^') {
        align = spec[0];
        width_part.remove_prefix(1);
    }
    std::uint64_t width = 0;
    if (!width_part.empty()) {
        if (width_part == "+" || width_part == "-") return unsupported();
        if (width_part[0] == '+') width_part.remove_prefix(1);
        for (char c : width_part)
            if (c < '0' || c > '9') return unsupported();
        if (width_part.empty()) return unsupported();
        auto [end, ec] = std::from_chars(width_part.data(), width_part.data() + width_part.size(), width);
        if (ec != std::errc() || end != width_part.data() + width_part.size()) return unsupported();
    }
    const std::size_t length = code_points(text);
    const std::uint64_t pad = width > length ? width - length : 0;
    // A width far beyond the text is refused rather than written: the padding would not fit.
    if (pad > (std::uint64_t{1} << 31)) return unsupported();
    std::string out;
    if (align == '<') {
        out = std::string(text) + std::string(pad, ' ');
    } else if (align == '>') {
        out = std::string(pad, ' ') + std::string(text);
    } else {
        out = std::string(pad / 2, ' ') + std::string(text) + std::string(pad - pad / 2, ' ');
    }
    return out;
}

std::expected<std::string, std::string> apply_python_format(std::int64_t value, std::string_view spec) {
    bool width_only = true;
    for (char c : spec)
        if (!((c >= '0' && c <= '9') || c == '<' || c == '>' || c == '^')) width_only = false;
    if (width_only) return apply_format_width(std::to_string(value), spec);
    const char presentation = spec.back();
    const auto bits = static_cast<std::uint64_t>(value);
    std::string digits;
    switch (presentation) {
    case 'd': digits = std::to_string(value); break;
    case 'x': digits = fmt::format("{:x}", bits); break;
    case 'X': digits = fmt::format("{:X}", bits); break;
    case 'o': digits = fmt::format("{:o}", bits); break;
    case 'b': digits = fmt::format("{:b}", bits); break;
    default: return std::unexpected("unsupported integer f-string format specifier " + kit::debug_str(spec));
    }
    std::string_view rest = spec;
    while (!rest.empty() && is_presentation(rest.back())) rest.remove_suffix(1);
    return apply_format_width(digits, rest);
}

std::string python_ascii_repr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // Texts here are well-formed UTF-8 (values are checked when they come in).
        const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t cp = b & (n == 4 ? 0x07 : n == 3 ? 0x0F : 0x1F);
        for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        if (cp < 0x100)
            out += fmt::format("\\x{:02x}", static_cast<std::uint32_t>(cp));
        else if (cp < 0x10000)
            out += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(cp));
        else
            out += fmt::format("\\U{:08x}", static_cast<std::uint32_t>(cp));
    }
    return out;
}

Outcome evaluate_format_string(const Entity_& node, const ExpressionBindings& bindings) {
    auto parts = required_field(node, "parts");
    if (!parts) return parts;
    auto array = parts->narrow<Array_>();
    if (!array) return std::unexpected(std::string("ET.FormatString.parts is not an Array"));
    std::string text;
    ArrayIterator it = array->into_iter();
    while (auto part = it.next()) {
        auto entity = part->to_Entity();
        if (!entity || !(is_kind(*entity, NodeKind::Value) || is_kind(*entity, NodeKind::FormatValue)))
            return std::unexpected(std::string("ET.FormatString.parts entries must be ET.Value or ET.FormatValue"));
        auto v = evaluate_expression(*entity, bindings);
        if (!v) return v;
        auto s = v->narrow<String_>();
        if (!s) return std::unexpected(std::string("ET.FormatString parts must evaluate to Strings"));
        text += s->as_str();
    }
    return to_any0(String_::new_(text));
}

Outcome evaluate_format_value(const Entity_& node, const ExpressionBindings& bindings) {
    auto value_node = required_field(node, "value");
    if (!value_node) return value_node;
    auto value = evaluate_child(*value_node, bindings);
    if (!value) return value;
    auto conversion_value = required_field(node, "conversion");
    if (!conversion_value) return conversion_value;
    Conversion conversion = Conversion::None;
    if (conversion_value->variant() != Any0Variant::Nil) {
        auto c = conversion_value->narrow<String_>();
        if (!c) return std::unexpected(std::string("ET.FormatValue.conversion must be nil or a String"));
        const std::string_view ct = c->as_str();
        if (ct == "s") conversion = Conversion::Str;
        else if (ct == "r") conversion = Conversion::Repr;
        else if (ct == "a") conversion = Conversion::Ascii;
        else
            return std::unexpected("ET.FormatValue.conversion must be nil, 's', 'r', or 'a', got " + kit::debug_str(ct));
    }
    const auto as_string = value->narrow<String_>();
    const bool is_nil = value->variant() == Any0Variant::Nil;
    std::string text;
    if (conversion == Conversion::Repr) text = value->repr();
    else if (conversion == Conversion::Ascii) text = python_ascii_repr(value->repr());
    else if (as_string) text = std::string(as_string->as_str());
    else if (is_nil) text = "None";
    else text = value->repr();

    auto spec_node = required_field(node, "format_spec");
    if (!spec_node) return spec_node;
    std::string spec;
    if (spec_node->variant() != Any0Variant::Nil) {
        auto spec_value = evaluate_child(*spec_node, bindings);
        if (!spec_value) return spec_value;
        auto s = spec_value->narrow<String_>();
        if (!s) return std::unexpected(std::string("ET.FormatValue.format_spec must evaluate to a String"));
        spec = std::string(s->as_str());
    }
    if (spec.empty()) return to_any0(String_::new_(text));
    std::expected<std::string, std::string> formatted;
    if (conversion != Conversion::None || as_string || is_nil) {
        formatted = apply_format_width(text, spec);
    } else {
        auto n = value->to_Int() ? into_i64(*value) : std::nullopt;
        if (!n)
            return std::unexpected(fmt::format("f-string format specifier {} is not supported for value {}",
                                               kit::debug_str(spec), debug_form(*value)));
        formatted = apply_python_format(*n, spec);
    }
    if (!formatted) return std::unexpected(std::move(formatted.error()));
    return to_any0(String_::new_(*formatted));
}

}  // namespace qel::various::expression_evaluator
