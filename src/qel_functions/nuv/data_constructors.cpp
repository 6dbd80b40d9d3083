// The constructor calls that check or convert one value (Int, Float, Array, Dict3), the String
// constructor (one literal, or an indented text to dedent) and the value-hash constructors such as
// Int('🗿-…') or PngImage(hash='🗿-…').
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/any1.hpp"
#include "layout_types/hashed_kind.hpp"
#include "layout_types/inline_number.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/collections/to_dict3.hpp"
#include "qel_functions/nuv/parser.hpp"
#include "various/indented_string.hpp"

namespace qel::qel_functions::nuv {

using namespace layout_types;

namespace {

Any1Variant kind_of(const Any0_& v) { return kKindOfVariant[static_cast<std::size_t>(v.variant())]; }

}  // namespace

Parsed Parser::data_constructor(std::string_view name) {
    pos += name.size();
    whitespace();
    ++pos;  // '(' (the constructor test saw it)
    auto v = value();
    if (!v) return v;
    whitespace();
    if (!at(')')) return failure("expected closing parenthesis in " + std::string(name) + " constructor");
    ++pos;
    const Any0_ arg = *v;
    if (name == "Int") {
        if (!arg.to_Int()) return failure("Int constructor expects an integer");
        return arg;
    }
    if (name == "Float") {
        if (arg.variant() == Any0Variant::Float32 || arg.variant() == Any0Variant::Float64) return arg;
        if (auto n = arg.to_Int()) return inline_number<double>(16, static_cast<double>(n->to_i128()));
        return failure("Float constructor expects a number");
    }
    if (name == "Array") {
        if (kind_of(arg) != Any1Variant::Array) return failure("Array constructor expects an array or tuple");
        return arg;
    }
    auto dict = arg.narrow<Dict_>();
    if (!dict) return failure("Dict3 constructor expects a dictionary");
    return Any0_::from(collections::to_dict3(*dict, 0, 0, 0));
}

Parsed Parser::string_constructor() {
    pos += 6;
    whitespace();
    ++pos;  // '('
    whitespace();
    if (at('"') || at('\'')) {
        auto text = string(source[pos]);
        if (!text) return std::unexpected(std::move(text.error()));
        whitespace();
        if (!at(')')) return failure("String constructor expects exactly one positional argument");
        ++pos;
        return materialize_string(text->view());
    }
    std::optional<std::string> indented, linebreak;
    while (true) {
        if (at(')')) {
            ++pos;
            break;
        }
        auto key = identifier();
        if (!key) return std::unexpected(std::move(key.error()));
        const std::string name(*key);
        whitespace();
        if (!at('=')) return failure("expected equals in String constructor");
        ++pos;
        whitespace();
        if (!at('"') && !at('\'')) return failure("expected string in String constructor");
        auto text = string(source[pos]);
        if (!text) return std::unexpected(std::move(text.error()));
        std::optional<std::string>* slot = name == "indented" ? &indented : name == "linebreak" ? &linebreak : nullptr;
        if (!slot || slot->has_value()) return failure("invalid or duplicate String constructor argument");
        *slot = std::string(text->view());
        whitespace();
        if (at(',')) {
            ++pos;
            whitespace();
            continue;
        }
        if (at(')')) {
            ++pos;
            break;
        }
        return failure("expected comma or closing String constructor parenthesis");
    }
    if (!indented) return failure("String constructor requires indented");
    std::optional<std::string_view> lb;
    if (linebreak) lb = *linebreak;
    auto plain = various::parse_indented_string(*indented, lb);
    if (!plain) return failure("invalid indented String constructor");
    return materialize_string(*plain);
}

Parsed Parser::qel_value_hash_constructor() {
    auto name = identifier();
    if (!name) return std::unexpected(std::move(name.error()));
    const auto descriptor = hash_type(*name);  // the atom only enters here for a kind name
    whitespace();
    ++pos;  // '('
    whitespace();
    if (starts_with_at("hash") && (pos + 4 >= source.size() || !is_identifier_byte(source[pos + 4]))) {
        pos += 4;
        whitespace();
        if (!at('=')) return failure("expected equals after hash keyword");
        ++pos;
        whitespace();
    }
    if (!at('"') && !at('\'')) return failure("expected quoted Qel value hash");
    auto text = string(source[pos]);
    if (!text) return std::unexpected(std::move(text.error()));
    whitespace();
    if (at(',')) {
        ++pos;
        whitespace();
    }
    if (!at(')')) return failure("expected closing Qel value hash parenthesis");
    ++pos;
    auto hash = parse_value_hash_string(text->view());
    if (!hash || !descriptor) return failure("invalid Qel value hash");
    return Any0_::from(QelValueHash_::new_(HashedKind{*descriptor}, *hash));
}

}  // namespace qel::qel_functions::nuv
