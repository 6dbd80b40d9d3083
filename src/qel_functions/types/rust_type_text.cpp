#include "qel_functions/types/rust_type_text.hpp"

#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/white_space.hpp"
#include "layout_types/entity_fields.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/write.hpp"
#include "union_types/type_definitions.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::Type_;
namespace ut = union_types;

namespace {

// The union names of the table, by their Rust spelling.
const Type_* union_named(std::string_view u) {
    static constexpr std::pair<std::string_view, ut::NamedType> kNames[] = {
        {"Any_", ut::NamedType::Any},       {"Int_", ut::NamedType::Int},       {"Set_", ut::NamedType::Set},
        {"Dict_", ut::NamedType::Dict},     {"Type_", ut::NamedType::Type},     {"Array_", ut::NamedType::Array},
        {"Bytes_", ut::NamedType::Bytes},   {"Error_", ut::NamedType::Error},   {"Float_", ut::NamedType::Float},
        {"Graph_", ut::NamedType::Graph},   {"Image_", ut::NamedType::Image},   {"Sound_", ut::NamedType::Sound},
        {"Video_", ut::NamedType::Video},   {"QelOp_", ut::NamedType::QelOp},   {"String_", ut::NamedType::QelString},
        {"Entity_", ut::NamedType::Entity}, {"Signal_", ut::NamedType::Signal}, {"Stream_", ut::NamedType::Stream},
    };
    for (const auto& [name, which] : kNames)
        if (name == u) return &ut::named_type(which);
    return nullptr;
}

// A layout name ("Int64_"): the layout type of that layout. The two graph-reference forms of
// entity identifiers have no name here.
std::optional<Any0_> layout_named(std::string_view u) {
    if (u.size() < 2 || u.back() != '_') return std::nullopt;
    const std::string_view name = u.substr(0, u.size() - 1);
    if (name == "EntityUidGRef" || name == "EntityLocalIDGRef") return std::nullopt;
    for (const auto& info : layout_types::kLayouts) {
        if (info.name != name) continue;
        if (info.two_byte)
            return Any0_::from(layout_types::LayoutTypeHeader2Byte_::from_raw(47, 1, info.header0, info.header1));
        return Any0_::from(layout_types::LayoutTypeHeader1Byte_::from_raw(47, 0, info.header0));
    }
    return std::nullopt;
}

[[noreturn]] void not_recognized(std::string_view u, std::string_view message) {
    panic("The type '" + std::string(u) + "' is not recognized in 'parse_types_in_qel_function'. " + std::string(message));
}

// Top-level commas end parts; "<" and ">" count depth (which may go below zero).
std::vector<std::string_view> split_parts(std::string_view t) {
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '<') ++depth;
        else if (t[i] == '>') --depth;
        else if (t[i] == ',' && depth == 0) {
            parts.push_back(t.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(t.substr(start));
    return parts;
}

// An entity without identity of the named type recording a Rust Option or Result: its fields
// are the parsed parameter types, in the given order.
Any0_ rust_type_entity(std::string_view type_name, std::initializer_list<std::pair<std::string_view, Any0_>> fields) {
    namespace mem = various::memory;
    auto token = fx::type_store_manager::get_or_generate_encoding(type_name);
    if (!token) panic("EntityType: Could not get or generate encoding for " + std::string(type_name));
    // The fields dict: short text keys, the values' encodings; Dict1 under 256 payload bytes.
    std::vector<std::uint8_t> payload;
    for (const auto& [key, value] : fields) {
        payload.push_back(17);
        payload.push_back(static_cast<std::uint8_t>(key.size()));
        payload.insert(payload.end(), key.begin(), key.end());
        const auto v = value.to_bytes();
        payload.insert(payload.end(), v.begin(), v.end());
    }
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::uint8_t{44});
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(token->data(), 5));
    if (payload.size() < 256) {
        bc = mem::write_raw(bc, std::uint8_t{36});
        bc = mem::write_raw(bc, static_cast<std::uint8_t>(payload.size()));
    } else {
        bc = mem::write_raw(bc, std::uint8_t{37});
        bc = mem::write_raw(bc, static_cast<std::uint64_t>(payload.size()));
    }
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(payload.data(), payload.size()));
    mem::finalize_allocation(bc);
    return layout_types::qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start));
}

}  // namespace

Any0_ parse_types_in_qel_function(std::string_view text) {
    if (!text.empty() && text[0] == '&') text.remove_prefix(1);
    const std::string_view u = kit::trim_white_space(text);
    if (const Type_* t = union_named(u)) return layout_types::to_any0(*t);
    if (auto t = layout_named(u)) return *t;
    if (u.empty()) not_recognized(u, "Empty input");
    if (u.size() >= 4 && u.substr(0, 4) == "ET::") {
        auto et = layout_types::EntityType_::new_(u.substr(4));
        if (!et) panic("Invalid EntityType name: " + et.error());
        return Any0_::from(*et);
    }
    const std::string invalid = "Invalid type: '" + std::string(u) +
                                "'. Did you forget an underscore to use a Qel type in Rust? e.g. 'Int_' in the "
                                "signature of your Qel Function.";
    if (u.size() <= 4) not_recognized(u, invalid);
    if (u.size() >= 7 && (u.substr(0, 7) == "Option<" || u.substr(0, 7) == "Result<")) {
        const bool option = u[0] == 'O';
        if (u.size() == 7 || u.back() != '>') not_recognized(u, option ? "Invalid Option format" : "Invalid Result format");
        const std::string_view inner = u.substr(7, u.size() - 8);
        if (option) return rust_type_entity("RustOptionType", {{"inner_type", parse_types_in_qel_function(inner)}});
        const auto parts = split_parts(inner);
        if (parts.size() != 2) not_recognized(u, "Result must have exactly two type parameters");
        const Any0_ ok = parse_types_in_qel_function(parts[0]);
        const Any0_ err = parse_types_in_qel_function(parts[1]);
        return rust_type_entity("RustResultType", {{"ok_type", ok}, {"error_type", err}});
    }
    if (u.substr(0, 5) == "Union") {
        const std::size_t open = u.find('<');
        if (open == std::string_view::npos) not_recognized(u, "Invalid Union format: missing opening bracket");
        const std::string_view head = u.substr(0, open);
        if (head != "Union2" && head != "Union3" && head != "Union4" && head != "Union5")
            not_recognized(u, "Unsupported Union type: " + std::string(head));
        const std::size_t n = static_cast<std::size_t>(head[5] - '0');
        if (open + 1 == u.size() || u.back() != '>') not_recognized(u, "Invalid Union format: missing closing bracket");
        const auto parts = split_parts(u.substr(open + 1, u.size() - open - 2));
        if (parts.size() != n)
            not_recognized(u, std::string(head) + " requires exactly " + std::to_string(n) + " type parameters");
        std::vector<Type_> members;
        for (std::string_view part : parts) {
            auto t = parse_types_in_qel_function(part).to_Type();
            if (!t)
                panic("in 'parse_types_in_qel_function': constructing Qel UnionType you can only use types that are "
                      "convertible to Type, e.g. no UnionN containing Rust Option or Result");
            members.push_back(*t);
        }
        return Any0_::from(layout_types::UnionType_::new_(members.data(), members.size()));
    }
    not_recognized(u, invalid);
}

namespace {

std::string rust_text(const Any0_& value) {
    if (value.variant() == layout_types::Any0Variant::EntityType) return "ET::" + value.repr().substr(3);
    if (value.to_Type()) return value.repr() + "_";
    if (value.variant() == layout_types::Any0Variant::EntityUnidentifiedFields) {
        const auto fields = layout_types::entity_fields(*value.narrow<layout_types::Entity_>());
        const auto success = fields ? fields->get(std::string_view("success_type")) : std::nullopt;
        if (!success) panic("Error in qel_type_to_rust_type_as_string: the entity has no field 'success_type'");
        if (!success->to_Type() && success->variant() != layout_types::Any0Variant::EntityUnidentifiedFields)
            panic("Error in qel_type_to_rust_type_as_string: 'success_type' holds neither a type nor a result entity: " +
                  layout_types::debug_form(*success));
        return "Result<" + rust_text(*success) + ", Error_>";
    }
    if (value.variant() == layout_types::Any0Variant::GraphRef)
        panic("not yet implemented: qel_type_to_rust_type_as_string of a graph reference");
    panic("qel_type_to_rust_type_as_string: no rule for " + layout_types::debug_form(value));
}

}  // namespace

layout_types::String_ qel_type_to_rust_type_as_string(const Any0_& value) {
    return various::memory::StringMut(various::memory::Shelf::Default).push(rust_text(value)).freeze();
}

}  // namespace qel::qel_functions::types
