// The atom: the first bytes at `pos` choose the form. Where two forms share a beginning, the first
// test that matches wins, so the order of the tests below is the grammar of the notation.
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/nuv/parser.hpp"
#include "union_types/type_definitions.hpp"

namespace qel::qel_functions::nuv {

using namespace layout_types;

namespace {

using Desc = std::array<std::uint8_t, 6>;

struct HashKind {
    std::string_view name;
    Desc descriptor;
};

constexpr HashKind kHashKinds[] = {
    {"String", {4, 1}},         {"Bytes", {4, 2}},          {"Array", {4, 3}},          {"Set", {4, 4}},
    {"Dict", {4, 5}},           {"Graph", {4, 6}},          {"LayoutType", {4, 9}},     {"Nil", {4, 10}},
    {"Bool", {4, 11}},          {"Int", {4, 12}},           {"Float", {4, 13}},         {"LazyValue", {5, 28}},
    {"UnionType", {5, 48}},     {"IntersectionType", {5, 49}}, {"SymbolicExpression", {5, 62}},
    {"JpgImage", {6, 75, 2}},   {"PngImage", {6, 75, 3}},   {"WebpImage", {6, 75, 4}},  {"GifImage", {6, 75, 5}},
    {"SvgImage", {6, 75, 6}},   {"ExcalidrawImage", {6, 75, 7}}, {"MermaidDiagram", {6, 75, 8}},
    {"WavSound", {6, 76, 1}},   {"Mp3Sound", {6, 76, 2}},   {"FlacSound", {6, 76, 3}},  {"M4aSound", {6, 76, 4}},
    {"MpegVideo", {6, 77, 1}},  {"AviVideo", {6, 77, 2}},   {"PDF", {6, 88, 1}},
};

bool is_letter_or_underscore(unsigned char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

Any0_ nil_value() { return Any0_::from(Nil_{{7}}); }
Any0_ bool_value(bool b) { return Any0_::from(Bool_::from_native(b)); }

// The types a bare name stands for.
std::optional<Any0_> builtin_type(std::string_view name) {
    namespace ut = union_types;
    if (name == "Int") return to_any0(ut::Int());
    if (name == "Float") return to_any0(ut::Float());
    if (name == "String") return to_any0(ut::QelString());
    if (name == "Array") return to_any0(ut::Array());
    if (name == "Set") return to_any0(ut::Set());
    if (name == "Dict") return to_any0(ut::Dict());
    if (name == "Any") return to_any0(ut::Any());
    auto one_byte = [](std::uint8_t code) { return Any0_::from(LayoutTypeHeader1Byte_::from_raw(47, 0, code)); };
    auto two_byte = [](std::uint8_t sub) { return Any0_::from(LayoutTypeHeader2Byte_::from_raw(47, 1, 71, sub)); };
    if (name == "Bool") return one_byte(8);
    if (name == "Date") return one_byte(68);
    if (name == "CivilTime") return one_byte(80);
    if (name == "Decimal") return one_byte(92);
    if (name == "Lambda") return two_byte(5);
    if (name == "SimpleQelMethod") return two_byte(6);
    if (name == "Function") return two_byte(7);
    return std::nullopt;
}

constexpr std::string_view kQelOpNames[] = {"first", "add", "map", "drop_fields", "insert_into"};

}  // namespace

std::optional<std::array<std::uint8_t, 6>> hash_type(std::string_view name) noexcept {
    for (const HashKind& k : kHashKinds)
        if (k.name == name) return k.descriptor;
    return std::nullopt;
}

Parsed Parser::atom() {
    whitespace();
    if (memo_.armed) {
        memo_.armed = false;
        if (memo_.start == pos) {
            pos = memo_.end;
            hazard_cursor = memo_.hazard_cursor;
            return memo_.outcome;
        }
    }
    if (at_end()) return unsupported_value();
    switch (static_cast<unsigned char>(source[pos])) {
    case '(': return tuple();
    case '[': return square_brackets();  // both readers end with `value_op_this_suffix`
    case '{': return curly();
    default: return atom_scalar();
    }
}

Parsed Parser::unsupported_value() const { return failure("unsupported Nuv value at byte " + std::to_string(pos)); }

// Every form but the containers. Kept apart from `atom`, whose frame is on the stack once per
// nesting level of containers.
Parsed Parser::atom_scalar() {
    const auto c = static_cast<unsigned char>(source[pos]);
    const std::size_t n = source.size();
    auto next_is = [&](std::size_t k, auto pred) { return pos + k < n && pred(static_cast<unsigned char>(source[pos + k])); };
    auto quote = [](unsigned char b) { return b == '"' || b == '\''; };

    switch (c) {
    case '"':
    case '\'': {
        // Adjacent plain literals, separated by trivia only, join into one string.
        auto first = string(static_cast<char>(c));
        if (!first) return std::unexpected(std::move(first.error()));
        std::optional<std::string> joined;
        for (;;) {
            const std::uint64_t before = pos;
            whitespace();
            if (!at('"') && !at('\'')) {
                pos = before;
                break;
            }
            auto more = string(source[pos]);
            if (!more) return std::unexpected(std::move(more.error()));
            if (!joined) joined.emplace(first->view());
            joined->append(more->view());
        }
        return materialize_string(joined ? std::string_view(*joined) : first->view());
    }
    case '.':
        if (starts_with_at("...")) {
            pos += 3;
            return Any0_::from(Ellipsis_{{47, 2}});
        }
        return number();
    default:
        break;
    }
    if (!is_letter_or_underscore(c)) {
        if (c == '+' || c == '-' || (c >= '0' && c <= '9')) return number();
        return unsupported_value();
    }

    // A value-hash kind name, a parenthesis and a quoted 🗿 text or the keyword hash: a value hash.
    std::size_t end = pos;
    while (end < n && is_identifier_byte(static_cast<unsigned char>(source[end]))) ++end;
    if (hash_type(source.substr(pos, end - pos))) {
        std::size_t i = end;
        while (i < n && is_whitespace_byte(static_cast<unsigned char>(source[i]))) ++i;
        if (i < n && source[i] == '(') {
            ++i;
            while (i < n && is_whitespace_byte(static_cast<unsigned char>(source[i]))) ++i;
            const std::string_view rest = source.substr(i);
            const bool quoted_hash = !rest.empty() && quote(static_cast<unsigned char>(rest[0])) &&
                                     rest.substr(1).starts_with("\xF0\x9F\x97\xBF-");
            const bool keyword_hash = rest.starts_with("hash") && rest.size() > 4 &&
                                      (rest[4] == '\t' || rest[4] == '\n' || rest[4] == '\r' || rest[4] == ' ' || rest[4] == '=');
            if (quoted_hash || keyword_hash) return qel_value_hash_constructor();
        }
    }

    switch (c) {
    case 'f':
        if (starts_with_at("float(")) return special_float();
        break;
    case 's':
        if (keyword_at("set")) return empty_set();
        break;
    case 'S':
        if (constructor_call_at("SimpleQelMethod")) return represented_callable("SimpleQelMethod");
        if (constructor_call_at("String")) return string_constructor();
        if (keyword_at("Set")) return empty_set();
        break;
    case 'F':
        if (constructor_call_at("Float")) return data_constructor("Float");
        if (starts_with_at("FX.")) return fx_value();
        if (starts_with_at("Fs.")) return field_qelop(true);
        if (starts_with_at("F.")) return field_qelop(false);
        if (starts_with_at("Function[")) return function_literal();
        if (keyword_at("False")) {
            pos += 5;
            return bool_value(false);
        }
        break;
    case 'D':
        if (constructor_call_at("Dict3")) return data_constructor("Dict3");
        if (constructor_call_at("DictDatabase")) return database_value("DictDatabase");
        if (constructor_call_at("Date")) return date_value();
        if (constructor_call_at("Decimal")) return decimal_value();
        break;
    case 'u':
    case 'U':
        if (next_is(1, quote)) {
            ++pos;
            auto text = string(source[pos]);
            if (!text) return std::unexpected(std::move(text.error()));
            return materialize_string(text->view());
        }
        break;
    case 'L':
        if (constructor_call_at("Lambda")) return represented_callable("Lambda");
        break;
    case 'A':
        if (constructor_call_at("Array")) return data_constructor("Array");
        if (constructor_call_at("ArrayDatabase")) return database_value("ArrayDatabase");
        break;
    case 't':
        if (keyword_at("this")) return this_expression();
        break;
    case 'R':
        if (next_is(1, [](unsigned char b) { return b == 'b' || b == 'B'; }) && next_is(2, quote))
            return concatenated_bytes(2, true);
        if (starts_with_at("RT.")) return relation_type();
        // The read-only database handle is written with its own name, which begins here.
        if (constructor_call_at("RODezivDatabase")) return database_value("RODezivDatabase");
        if (next_is(1, quote)) {
            auto text = raw_string(1);
            if (!text) return std::unexpected(std::move(text.error()));
            return materialize_string(text->view());
        }
        break;
    case 'n':
        if (keyword_at("nil")) {
            pos += 3;
            return nil_value();
        }
        break;
    case 'N':
        if (keyword_at("None")) {
            pos += 4;
            return nil_value();
        }
        break;
    case 'B':
    case 'b':
        if (next_is(1, [](unsigned char b) { return b == 'r' || b == 'R'; }) && next_is(2, quote))
            return concatenated_bytes(2, true);
        if (next_is(1, quote)) return concatenated_bytes(1, false);
        break;
    case 'C':
        if (constructor_call_at("CivilTime")) return civil_time_value();
        break;
    case 'T':
        if (constructor_call_at("Time")) return time_value();
        if (constructor_call_at("TX")) return tx_value();
        if (keyword_at("True")) {
            pos += 4;
            return bool_value(true);
        }
        break;
    case 'E':
        if (constructor_call_at("ET")) return entity_type_encoding();
        if (starts_with_at("ET.")) return entity_value();
        if (starts_with_at("Error.")) return error_type();
        break;
    case 'I':
        if (constructor_call_at("Int")) return data_constructor("Int");
        break;
    case 'Q':
        if (constructor_call_at("QelOp")) return qelop_value();
        break;
    case 'Z':
        if (starts_with_at("Z.")) return z_expression();
        break;
    case 'r':
        if (next_is(1, [](unsigned char b) { return b == 'b' || b == 'B'; }) && next_is(2, quote))
            return concatenated_bytes(2, true);
        if (allow_hash_raw_strings && next_is(1, [](unsigned char b) { return b == '#'; })) {
            auto text = hash_raw_string();
            if (!text) return std::unexpected(std::move(text.error()));
            return materialize_string(text->view());
        }
        if (next_is(1, quote)) {
            auto text = raw_string(1);
            if (!text) return std::unexpected(std::move(text.error()));
            return materialize_string(text->view());
        }
        break;
    default:
        break;
    }

    // A bare name: a built-in type or one of the QelOps the notation names.
    auto name = identifier();
    if (!name) return std::unexpected(std::move(name.error()));
    if (auto type = builtin_type(*name)) return *type;
    for (std::string_view op : kQelOpNames)
        if (*name == op) return named_value(*name);
    return std::unexpected("unsupported Nuv namespace name: " + std::string(*name));
}

}  // namespace qel::qel_functions::nuv
