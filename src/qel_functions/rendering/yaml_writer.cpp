#include <array>

#include <fmt/format.h>

#include "qel_functions/rendering/yaml_node.hpp"

namespace qel::qel_functions::rendering {

namespace {

bool is_decimal_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The plain scalars that the core schema reads as null, a boolean or a number.
bool retyped_by_readers(std::string_view s) {
    static constexpr std::array<std::string_view, 16> kWords = {
        "~", "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE",
        ".inf", ".Inf", ".INF", ".nan", ".NaN", ".NAN"};
    for (auto w : kWords)
        if (s == w) return true;
    std::string_view t = s;
    if (t.starts_with('+') || t.starts_with('-')) t.remove_prefix(1);
    if (t == ".inf" || t == ".Inf" || t == ".INF") return true;
    if (t.starts_with("0x") || t.starts_with("0o")) return t.size() > 2;
    // Numbers: digits with at most one point and an optional exponent.
    std::size_t e = t.find_first_of("eE");
    std::string_view mantissa = t.substr(0, e);
    const std::size_t point = mantissa.find('.');
    bool mantissa_ok;
    if (point == std::string_view::npos) {
        mantissa_ok = is_decimal_digits(mantissa);
    } else {
        std::string_view a = mantissa.substr(0, point), b = mantissa.substr(point + 1);
        mantissa_ok = (a.empty() || is_decimal_digits(a)) && (b.empty() || is_decimal_digits(b)) &&
                      !(a.empty() && b.empty());
    }
    if (!mantissa_ok) return false;
    if (e == std::string_view::npos) return true;
    std::string_view exponent = t.substr(e + 1);
    if (exponent.starts_with('+') || exponent.starts_with('-')) exponent.remove_prefix(1);
    return is_decimal_digits(exponent);
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0: out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", c);
            else out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string scalar_text(std::string_view s) { return yaml_needs_quotes(s) ? quoted(s) : std::string(s); }

bool is_block(const YamlNode& n) {
    if (auto* seq = std::get_if<YamlSequence>(&n.value)) return !seq->empty();
    if (auto* map = std::get_if<YamlMapping>(&n.value)) return !map->empty();
    return false;
}

std::string inline_text(const YamlNode& n) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, YamlNull>) return "null";
            else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int64_t>) return std::to_string(v);
            else if constexpr (std::is_same_v<T, YamlReal>) return v.text;
            else if constexpr (std::is_same_v<T, std::string>) return scalar_text(v);
            else if constexpr (std::is_same_v<T, YamlSequence>) return "[]";
            else return "{}";
        },
        n.value);
}

// A block collection: its first line is placed by the caller, the rest start `indent` spaces in.
void write_block(const YamlNode& n, std::size_t indent, std::string& out) {
    const std::string next_line = "\n" + std::string(indent, ' ');
    if (auto* seq = std::get_if<YamlSequence>(&n.value)) {
        bool first = true;
        for (const YamlNode& item : *seq) {
            if (!first) out += next_line;
            first = false;
            out += "- ";
            if (is_block(item)) write_block(item, indent + 2, out);
            else out += inline_text(item);
        }
        return;
    }
    bool first = true;
    for (const auto& [key, value] : std::get<YamlMapping>(n.value)) {
        if (!first) out += next_line;
        first = false;
        out += scalar_text(key);
        out += ':';
        if (is_block(value)) {
            out += next_line + "  ";
            write_block(value, indent + 2, out);
        } else {
            out += ' ';
            out += inline_text(value);
        }
    }
}

}  // namespace

bool yaml_needs_quotes(std::string_view s) {
    if (s.empty()) return true;
    if (retyped_by_readers(s)) return true;
    // Indicators that open another construct at the start, and spaces a reader would trim.
    if (std::string_view("-?:,[]{}#&*!|>'\"%@`").find(s.front()) != std::string_view::npos) return true;
    if (s.front() == ' ' || s.back() == ' ' || s.back() == ':') return true;
    if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos) return true;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::string write_yaml(const YamlNode& node) {
    if (!is_block(node)) return inline_text(node);
    std::string out;
    write_block(node, 0, out);
    return out;
}

}  // namespace qel::qel_functions::rendering
