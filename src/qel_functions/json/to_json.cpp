// `to_json`: the compact and pretty writers and the operation's eighteen methods (a compact and a
// pretty method per kind, and one of each for any value).
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/any1.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/json/json_writing.hpp"
#include "union_types/type_string.hpp"

namespace qel::qel_functions::json {

using namespace layout_types;

namespace {

// Breaking a container is decided on its own one-line text, not on what stands before it.
constexpr std::size_t kMaxOneLineBytes = 80;
constexpr std::int64_t kMaxIndentWidth = 1024;

[[noreturn, gnu::cold]] void not_serializable(const Any0_& v) {
    panic("The type " + debug_form(to_Any1(v)) + " is not JSON serializable: in to_json");
}

[[noreturn, gnu::cold]] void key_not_string(const Any0_& key) {
    panic("❌ Dict keys must be strings: in to_json. Got " + debug_form(to_Any1(key)));
}

// Shortest digits that read back in the float's own width, positional; a whole value is written
// with all its integer digits and ".0". Non-finite values have no JSON form: null.
template <class F>
void append_float(std::string& out, F f) {
    if (!std::isfinite(f)) {
        out += "null";
        return;
    }
    char buf[400];
    std::to_chars_result r;
    if (std::trunc(f) == f) {
        r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed, 0);
        out.append(buf, r.ptr);
        out += ".0";
        return;
    }
    r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    out.append(buf, r.ptr);
}

void append_scalar_float(std::string& out, const Any0_& v) {
    const ValueBytes b = v.to_bytes();
    if (v.variant() == Any0Variant::Float32) {
        float f;
        std::memcpy(&f, b.data() + 1, 4);
        append_float(out, f);
    } else {
        double d;
        std::memcpy(&d, b.data() + 1, 8);
        append_float(out, d);
    }
}

void append_elements(std::string& out, auto iterator) {
    out.push_back('[');
    bool first = true;
    while (auto e = iterator.next()) {
        if (!first) out += ", ";
        first = false;
        append_json(out, *e);
    }
    out.push_back(']');
}

void append_dict(std::string& out, const Dict_& dict) {
    out.push_back('{');
    bool first = true;
    auto it = dict_items(dict);
    while (auto kv = it.next()) {
        if (!first) out += ", ";
        first = false;
        const auto key = kv->first.narrow<String_>();
        if (!key) key_not_string(kv->first);
        append_json_string(out, key->as_str());
        out += ": ";
        append_json(out, kv->second);
    }
    out.push_back('}');
}

// ---- the pretty layout ----

struct Rendered {
    std::string text;
    bool multi_line = false;
};

Rendered pretty_internal(const Any0_& v, std::int64_t level, std::int64_t width);

Rendered lay_out(char opener, char closer, std::vector<Rendered>& members, std::int64_t level, std::int64_t width) {
    if (members.empty()) return {std::string{opener, closer}, false};
    bool broken = false;
    std::string one_line(1, opener);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i) one_line += ", ";
        one_line += members[i].text;
        broken = broken || members[i].multi_line;
    }
    one_line.push_back(closer);
    if (!broken && one_line.size() <= kMaxOneLineBytes) return {std::move(one_line), false};
    const std::string inner(static_cast<std::size_t>(width * (level + 1)), ' ');
    std::string out(1, opener);
    out.push_back('\n');
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += inner;
        out += members[i].text;
        if (i + 1 < members.size()) out.push_back(',');
        out.push_back('\n');
    }
    out.append(static_cast<std::size_t>(width * level), ' ');
    out.push_back(closer);
    return {std::move(out), true};
}

Rendered pretty_elements(auto iterator, std::int64_t level, std::int64_t width) {
    std::vector<Rendered> members;
    while (auto e = iterator.next()) members.push_back(pretty_internal(*e, level + 1, width));
    return lay_out('[', ']', members, level, width);
}

Rendered pretty_dict(const Dict_& dict, std::int64_t level, std::int64_t width) {
    std::vector<Rendered> members;
    auto it = dict_items(dict);
    while (auto kv = it.next()) {
        const auto key = kv->first.narrow<String_>();
        if (!key) key_not_string(kv->first);
        Rendered value = pretty_internal(kv->second, level + 1, width);
        Rendered m;
        append_json_string(m.text, key->as_str());
        m.text += ": ";
        m.text += value.text;
        m.multi_line = value.multi_line;
        members.push_back(std::move(m));
    }
    return lay_out('{', '}', members, level, width);
}

Rendered pretty_array(const Array_& a, std::int64_t level, std::int64_t width) {
    return pretty_elements(a.into_iter(), level, width);
}
Rendered pretty_set(const Set_& s, std::int64_t level, std::int64_t width) {
    return pretty_elements(set_elements(s), level, width);
}

Rendered pretty_internal(const Any0_& v, std::int64_t level, std::int64_t width) {
    switch (v.variant()) {
    // Arrays in the column layouts stay on one line inside a pretty container.
    case Any0Variant::Array1:
    case Any0Variant::Array2: return pretty_array(*v.narrow<Array_>(), level, width);
    case Any0Variant::Dict1:
    case Any0Variant::Dict2:
    case Any0Variant::Dict3: return pretty_dict(*v.narrow<Dict_>(), level, width);
    case Any0Variant::Set1:
    case Any0Variant::Set2: return pretty_set(*v.narrow<Set_>(), level, width);
    default: return {to_json_text(v), false};
    }
}

// The width of a pretty container: a signed 64-bit integer from 0 to 1,024. A negative width
// cannot be met once a container breaks, and a huge one would ask for unbounded indentation.
std::int64_t indent_width(const Int_& width) {
    const auto w = width.to_i64();
    if (!w) panic("called `Result::unwrap()` on an `Err` value: TryFromIntError(())");
    if (*w < 0 || *w > kMaxIndentWidth) panic("Invalid indent width in to_json: " + std::to_string(*w));
    return *w;
}

String_ as_string_value(std::string text) { return union_types::to_String(std::move(text)); }

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t last = 0;
    const auto flush = [&](std::size_t upto) { out.append(s.substr(last, upto - last)); };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        unsigned code = 0;
        std::size_t width = 1;
        if (c < 0x20 || c == '"' || c == '\\' || c == 0x7F) {
            code = c;
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: C1 controls, written as escapes like the C0 ones.
            code = static_cast<unsigned char>(s[i + 1]) - 0x80 + 0x80;
            width = 2;
        } else {
            continue;
        }
        flush(i);
        switch (code) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            out += "\\u00";
            out.push_back(kHex[code >> 4]);
            out.push_back(kHex[code & 15]);
        }
        i += width - 1;
        last = i + 1;
    }
    flush(s.size());
    out.push_back('"');
}

void append_json(std::string& out, const Any0_& v) {
    const Any1_ k = to_Any1(v);
    switch (k.variant()) {
    case Any1Variant::Nil: out += "null"; return;
    case Any1Variant::Bool: out += k.as<Bool_>()->to_native() ? "true" : "false"; return;
    case Any1Variant::Int: out += kit::to_string_i128(v.to_Int()->to_i128()); return;
    case Any1Variant::Float: append_scalar_float(out, v); return;
    case Any1Variant::String: append_json_string(out, v.narrow<String_>()->as_str()); return;
    case Any1Variant::Array: append_elements(out, v.narrow<Array_>()->into_iter()); return;
    case Any1Variant::Set: append_elements(out, set_elements(*v.narrow<Set_>())); return;
    case Any1Variant::Dict: append_dict(out, *v.narrow<Dict_>()); return;
    default: not_serializable(v);
    }
}

std::string to_json_text(const Any0_& v) {
    std::string out;
    append_json(out, v);
    return out;
}

String_ to_json(const Any0_& v) { return as_string_value(to_json_text(v)); }

std::string to_json_pretty_text(const Any0_& v, const Int_& width) {
    switch (to_Any1(v).variant()) {
    case Any1Variant::Array: return pretty_array(*v.narrow<Array_>(), 0, indent_width(width)).text;
    case Any1Variant::Set: return pretty_set(*v.narrow<Set_>(), 0, indent_width(width)).text;
    case Any1Variant::Dict: return pretty_dict(*v.narrow<Dict_>(), 0, indent_width(width)).text;
    default: return to_json_text(v);
    }
}

}  // namespace qel::qel_functions::json

namespace {
namespace json = qel::qel_functions::json;
using qel::layout_types::Any0_;
using qel::layout_types::to_any0;

qel::layout_types::String_ compact(const Any0_& v) { return json::to_json(v); }
qel::layout_types::String_ pretty(const Any0_& v, const qel::layout_types::Int_& width) {
    return qel::union_types::to_String(json::to_json_pretty_text(v, width));
}
}  // namespace

QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 0d95117f7e1c43fff01b, String_, (Dict_, x)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 0fb3f267b2298effe2d7, String_, (Array_, x)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, b2fd86e2ded5c4f3fa6a, String_, (Set_, x)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 58fb16c5248394ae8fc4, String_, (String_, x)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 43d972726901702b2718, String_, (Int_, x)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 589276c709088b67a822, String_, (Float_, x)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 396a82f1b78dc032312b, String_, (Bool_, x)) { return compact(Any0_::from(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 1558fda2517484d3ad4a, String_, (Nil_, x)) { return compact(Any0_::from(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 6406fa75a852b098e9ba, String_, (Any0_, x)) { return compact(x); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 37bc245c678dad0d2c74, String_, (Dict_, x), (Int_, width)) { return pretty(to_any0(x), width); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, c83daa2e9c2b83498757, String_, (Array_, x), (Int_, width)) { return pretty(to_any0(x), width); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 7b11e6a9fd9122fd5e35, String_, (Set_, x), (Int_, width)) { return pretty(to_any0(x), width); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 67f2845079e6cd090a98, String_, (Any0_, x), (Int_, width)) { return pretty(x, width); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 619c14782f4d5b5eac95, String_, (String_, x), (Int_, width)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, d3dc430b444558d35124, String_, (Int_, x), (Int_, width)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, 9fa5ee8e61028305afe3, String_, (Float_, x), (Int_, width)) { return compact(to_any0(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, d37c6bd34def47fa882d, String_, (Bool_, x), (Int_, width)) { return compact(Any0_::from(x)); }
QEL_COMPILED_METHOD(to_json, 1e1491fee57af2a0a6ac, dfa42ecc761d1f66493a, String_, (Nil_, x), (Int_, width)) { return compact(Any0_::from(x)); }
