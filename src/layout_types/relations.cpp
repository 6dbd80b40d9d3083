// Relation types, relations between two values and relation triple types with their "+"/"-"
// forms. Every relation value is its header code, the relation type token and an array of
// exactly two elements; the relation type store names the token.
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "fx/type_store_manager/type_names.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;
namespace store = fx::type_store_manager;

// The short array form (header 40, a one-byte length) holds payloads under 256 bytes; larger
// ones take the long form (header 41, a u64 length). Both element encodings are known before
// writing, so the head is written once in its final form.
const std::uint8_t* write_relation(std::uint8_t header, const RelationType_& rt, const Any0_& first,
                                   const Any0_& second) {
    const ValueBytes a = first.to_bytes(), b = second.to_bytes();
    const std::uint64_t n = a.size() + b.size();
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(rt.bytes.data() + 1, 5));
    if (n < 256) {
        bc = mem::write_raw(bc, std::uint8_t{40});
        bc = mem::write_raw(bc, static_cast<std::uint8_t>(n));
    } else {
        bc = mem::write_raw(bc, std::uint8_t{41});
        bc = mem::write_raw(bc, n);
    }
    bc = mem::write_raw(bc, a);
    bc = mem::write_raw(bc, b);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

// The same token and array under another header: one copy of the whole value.
const std::uint8_t* with_header(const std::uint8_t* p, std::uint8_t header) {
    const std::uint64_t size = size_of_qelvalue_at_ptr(p);
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(p + 1, size - 1));
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

// Element 0 or 1 of the array after the token; the constructors always write two.
Any0_ element(const std::uint8_t* p, int index) {
    const Any0_ content = qel_value_from_pointer_no_copy(p + 6);
    auto array = content.narrow<Array_>();
    if (!array) panic("💥 broken invariant: a relation value holds no array after its token 💥");
    ArrayIterator it = array->into_iter();
    std::optional<Any0_> e = it.next();
    if (e && index == 1) e = it.next();
    if (!e) panic("💥 broken invariant: a relation value's array holds fewer than two elements 💥");
    return *e;
}

RelationType_ relation_type_of(const std::uint8_t* p) {
    RelationType_ t;
    t.bytes[0] = 31;
    std::memcpy(t.bytes.data() + 1, p + 1, 5);
    return t;
}

std::string relation_name(const std::uint8_t* p) {
    store::RelationTypeToken token;
    std::memcpy(token.data(), p + 1, 5);
    return store::get_relation_name_from_encoding(token);
}

std::string relation_text(const std::uint8_t* p, std::string_view sign, char open, char close) {
    std::string out(sign);
    out += "RT.";
    out += relation_name(p);
    out += open;
    out += element(p, 0).repr();
    out += ", ";
    out += element(p, 1).repr();
    out += close;
    return out;
}

}  // namespace

std::string RelationType_::pretty_print() const {
    store::RelationTypeToken token;
    std::memcpy(token.data(), bytes.data() + 1, 5);
    auto name = store::relation_type_name_text(token);
    if (!name) panic("could not determine RelationType name from code: " + kit::debug_str(name.error()));
    return "RT." + *name;
}


#define QEL_RELATION_COMMON(L, HEADER, FIRST, SECOND, SIGN, OPEN, CLOSE)                                   \
    L L::new_(const RelationType_& rt, const Any0_& a, const Any0_& b) {                                    \
        return at(write_relation(HEADER, rt, a, b));                                                         \
    }                                                                                                        \
    Any0_ L::FIRST() const { return element(ptr(), 0); }                                                     \
    Any0_ L::SECOND() const { return element(ptr(), 1); }                                                    \
    RelationType_ L::relation_type() const { return relation_type_of(ptr()); }                               \
    std::string L::pretty_print() const { return relation_text(ptr(), SIGN, OPEN, CLOSE); }

QEL_RELATION_COMMON(RelationInstance_, 50, src, trg, "", '(', ')')
QEL_RELATION_COMMON(PlusRelationInstance_, 51, src, trg, "+", '(', ')')
QEL_RELATION_COMMON(MinusRelationInstance_, 52, src, trg, "-", '(', ')')
QEL_RELATION_COMMON(RelationTripleType_, 53, src_type, trg_type, "", '[', ']')
QEL_RELATION_COMMON(PlusRelationTripleType_, 54, src_type, trg_type, "+", '[', ']')
QEL_RELATION_COMMON(MinusRelationTripleType_, 55, src_type, trg_type, "-", '[', ']')
#undef QEL_RELATION_COMMON

PlusRelationInstance_ RelationInstance_::to_plus_relation_instance() const {
    return PlusRelationInstance_::at(with_header(ptr(), 51));
}
MinusRelationInstance_ RelationInstance_::to_minus_relation_instance() const {
    return MinusRelationInstance_::at(with_header(ptr(), 52));
}
PlusRelationTripleType_ RelationTripleType_::to_plus_relation_triple_type() const {
    return PlusRelationTripleType_::at(with_header(ptr(), 54));
}
MinusRelationTripleType_ RelationTripleType_::to_minus_relation_triple_type() const {
    return MinusRelationTripleType_::at(with_header(ptr(), 55));
}

}  // namespace qel::layout_types
