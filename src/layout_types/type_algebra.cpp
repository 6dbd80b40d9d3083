// Union, intersection and complement types: their writers and text forms.
#include <cstring>
#include <string>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {

namespace mem = various::memory;
using union_types::NamedType;

namespace {

// Header, then the members' encodings in one array: short form up to 255 payload bytes.
const std::uint8_t* write_member_array_type(std::uint8_t header, const Type_* members, std::size_t count) {
    std::uint64_t payload = 0;
    for (std::size_t i = 0; i < count; ++i) payload += members[i].to_bytes().size();
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    if (payload <= 255) {
        bc = mem::write_raw(bc, std::uint8_t{40});
        bc = mem::write_raw(bc, static_cast<std::uint8_t>(payload));
    } else {
        bc = mem::write_raw(bc, std::uint8_t{41});
        bc = mem::write_raw(bc, payload);
    }
    for (std::size_t i = 0; i < count; ++i) bc = mem::write_raw(bc, members[i].to_bytes());
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

// Whether the encoding at `p` is byte for byte that of the named type.
bool is_named(const std::uint8_t* p, std::size_t size, NamedType which) {
    auto named = union_types::named_type_bytes(which);
    return named.size() == size && std::memcmp(named.data(), p, size) == 0;
}

// The members of a union or intersection whose member array starts at `p`, each printed with
// the same level and flag, joined by `sep` (" |" or " &") on one line or over several.
std::pair<std::string, bool> print_members(const std::uint8_t* p, std::size_t level, bool force, std::string_view sep) {
    auto array = qel_value_from_pointer_no_copy(p).narrow<Array_>();
    if (!array) panic("called `Option::unwrap()` on a `None` value");
    std::vector<std::string> texts;
    ArrayIterator it = array->into_iter();
    while (auto m = it.next()) texts.push_back(m->pretty_print(level, force).first);
    if (texts.empty()) return {std::string(), false};
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) (joined += sep) += ' ';
        joined += texts[i];
    }
    if (joined.size() > 80 || force) {
        std::string indent(2 * level, ' ');
        std::string body = indent + texts[0];
        for (std::size_t i = 1; i < texts.size(); ++i) ((body += sep) += '\n') += indent + texts[i];
        if (texts.size() == 1) return {body, true};
        return {"(\n" + body + "\n" + indent + ")", true};
    }
    if (texts.size() == 1) return {joined, false};
    return {"(" + joined + ")", false};
}

}  // namespace

UnionType_ UnionType_::new_(const Type_* members, std::size_t count) {
    return at(write_member_array_type(48, members, count));
}

IntersectionType_ IntersectionType_::new_(const Type_* members, std::size_t count) {
    return at(write_member_array_type(49, members, count));
}

std::pair<std::string, bool> UnionType_::pretty_print(std::size_t level, bool force_multiline) const {
    static constexpr NamedType kPrintedByName[] = {
        NamedType::Int, NamedType::Float, NamedType::QelString, NamedType::Bytes, NamedType::QelOp,
        NamedType::Entity, NamedType::Type, NamedType::Error, NamedType::Stream, NamedType::Any,
        NamedType::Array, NamedType::Set, NamedType::Dict, NamedType::Graph, NamedType::Video,
        NamedType::Image, NamedType::Sound, NamedType::AnyUID,
    };
    const std::uint8_t* p = ptr();
    std::size_t n = size();
    for (NamedType t : kPrintedByName)
        if (is_named(p, n, t)) return {std::string(union_types::named_type_text(t)), false};
    return print_members(p + 1, level, force_multiline, " |");
}

ArrayIterator UnionType_::iter() const {
    const std::uint8_t second = ptr()[1];
    if (!header_code_try_from(second)) panic("called `Option::unwrap()` on a `None` value");
    if (second != 40 && second != 41)
        panic("internal error: entered unreachable code: The second byte in a UnionType should always be a header "
              "code for an Array");
    return qel_value_from_pointer_no_copy(ptr() + 1).narrow<Array_>()->into_iter();
}

std::pair<std::string, bool> IntersectionType_::pretty_print(std::size_t level, bool force_multiline) const {
    const std::uint8_t* p = ptr();
    std::size_t n = size();
    for (NamedType t : {NamedType::UID, NamedType::SnapshotUID})
        if (is_named(p, n, t)) return {std::string(union_types::named_type_text(t)), false};
    return print_members(p + 1, level, force_multiline, " &");
}

ComplementType_ ComplementType_::new_(const Type_& inner) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, HeaderCode2::ComplementType);
    bc = mem::write_raw(bc, inner.to_bytes());
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

std::pair<std::string, bool> ComplementType_::pretty_print(std::size_t, bool) const {
    return {"~" + qel_value_from_pointer_no_copy(ptr() + 2).repr(), false};
}

}  // namespace qel::layout_types
