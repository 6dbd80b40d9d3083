// repr: a value's text in the manner of Nuv: strings quoted with escapes, arrays, sets and dicts
// bracketed, entities with fields as calls of their entity type. Every other value, at any depth,
// is written by its own printed form (`Any0_::repr`).
#include <cstring>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/any1.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/printing/repr_text.hpp"
#include "union_types/type_string.hpp"

namespace qel::qel_functions::printing {

using namespace qel::layout_types;

namespace {

void append_items(std::string& out, IteratorItemsDict1 items, std::string_view separator, bool names) {
    bool first = true;
    while (auto item = items.next()) {
        if (!first) out += ", ";
        first = false;
        if (names) {
            // Field names are strings, written bare.
            if (auto name = item->first.narrow<String_>()) out += name->as_str();
            else append_repr(out, item->first);
        } else {
            append_repr(out, item->first);
        }
        out += separator;
        append_repr(out, item->second);
    }
}

void append_fields(std::string& out, const std::uint8_t* fields_dict, bool after_identity) {
    IteratorItemsDict1 items(dict_item_region_at(fields_dict));
    if (after_identity) {
        // ", " only before a first field.
        std::string rest;
        append_items(rest, items, "=", true);
        if (!rest.empty()) out += ", ";
        out += rest;
    } else {
        append_items(out, items, "=", true);
    }
    out += ')';
}

}  // namespace

void append_string_repr(std::string& out, std::string_view text) {
    const bool has_apostrophe = text.find('\'') != std::string_view::npos;
    const char mark = has_apostrophe && text.find('"') == std::string_view::npos ? '"' : '\'';
    out += mark;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') out += "\\\\";
        else if (c == static_cast<unsigned char>(mark)) (out += '\\') += mark;
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02x}", c);
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls, two bytes in UTF-8.
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    out += mark;
}

void append_repr(std::string& out, const Any0_& value) {
    const Any0Variant v = value.variant();
    switch (kKindOfVariant[static_cast<std::size_t>(v)]) {
    case Any1Variant::String: append_string_repr(out, value.narrow<String_>()->as_str()); return;
    case Any1Variant::Array: {
        out += '[';
        auto it = value.narrow<Array_>()->into_iter();
        bool first = true;
        while (auto element = it.next()) {
            if (!first) out += ", ";
            first = false;
            append_repr(out, *element);
        }
        out += ']';
        return;
    }
    case Any1Variant::Set: {
        out += '{';
        auto it = set_elements(*value.narrow<Set_>());
        bool first = true;
        while (auto element = it.next()) {
            if (!first) out += ", ";
            first = false;
            append_repr(out, *element);
        }
        out += '}';
        return;
    }
    case Any1Variant::Dict:
        out += '{';
        append_items(out, dict_items(*value.narrow<Dict_>()), ": ", false);
        out += '}';
        return;
    default: break;
    }
    const std::uint8_t* p = value.to_bytes().data();
    switch (v) {
    case Any0Variant::EntityUnidentifiedFields:
        out += entity_type_text(p + 1);
        out += '(';
        append_fields(out, p + 6, false);
        return;
    case Any0Variant::EntityUidFields: {
        PlatonicUID_ uid;
        std::memcpy(uid.bytes.data(), p + 6, 10);
        out += entity_type_text(p + 1);
        out += "('";
        out += uid.to_string();
        out += '\'';
        append_fields(out, p + 16, true);
        return;
    }
    case Any0Variant::EntityLocalNameFields: {
        // The flag byte at p + 6, then the local name (a string or an integer), then the fields.
        out += entity_type_text(p + 1);
        out += '(';
        const Any0_ name = qel_value_from_pointer_no_copy(p + 7);
        append_repr(out, name);
        append_fields(out, p + 7 + size_of_qelvalue_at_ptr(p + 7), true);
        return;
    }
    default: out += value.repr(); return;
    }
}

std::string repr_text(const Any0_& value) {
    std::string out;
    append_repr(out, value);
    return out;
}

}  // namespace qel::qel_functions::printing

namespace {

qel::layout_types::String_ repr_of(const qel::layout_types::Any0_& value) {
    return qel::union_types::to_String(qel::qel_functions::printing::repr_text(value));
}

}  // namespace

QEL_COMPILED_METHOD(repr, e736108b09ed7d292a8c, 991df1f364752b75a8c1, String_, (Any0_, x)) { return repr_of(x); }
QEL_COMPILED_METHOD(repr, e736108b09ed7d292a8c, 6e8774d08554412d6d81, String_, (String_, x)) {
    return repr_of(to_any0(x));
}
QEL_COMPILED_METHOD(repr, e736108b09ed7d292a8c, eb8943713bd6e81c4a51, String_, (Array_, x)) {
    return repr_of(to_any0(x));
}
QEL_COMPILED_METHOD(repr, e736108b09ed7d292a8c, f2e5aef7609a45c53315, String_, (Set_, x)) { return repr_of(to_any0(x)); }
QEL_COMPILED_METHOD(repr, e736108b09ed7d292a8c, c5ef6f54eb3693587574, String_, (Dict_, x)) {
    return repr_of(to_any0(x));
}
QEL_COMPILED_METHOD(repr, e736108b09ed7d292a8c, 4da92a25bc99b52186e6, String_, (EntityUnidentifiedFields_, x)) {
    return repr_of(qel::layout_types::Any0_::from(x));
}
QEL_COMPILED_METHOD(repr, e736108b09ed7d292a8c, 57b56ea66eff387d7805, String_, (EntityLocalNameFields_, x)) {
    return repr_of(qel::layout_types::Any0_::from(x));
}
QEL_COMPILED_METHOD(repr, e736108b09ed7d292a8c, 80fc5a4eaca13b62d752, String_, (EntityUidFields_, x)) {
    return repr_of(qel::layout_types::Any0_::from(x));
}
