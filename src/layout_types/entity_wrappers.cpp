// The plus and minus marks of entities and of a refined entity type: a two-byte header (84 and a
// sub-code) followed by the wrapped value's whole encoding, so the wrapped value is taken out by
// its size alone. The UID marks are held inline; the others live on the shelf of the thread that
// made them.
#include <cstring>

#include "layout_types/any0.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;

// The header followed by the wrapped encoding, copied unchanged, as one new value on the shelf.
const std::uint8_t* write_wrapped(HeaderCode2 header, ValueBytes wrapped) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, wrapped);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

template <class Mark>
Mark inline_mark(HeaderCode2 header, const EntityUid_& entity) {
    Mark m;
    const auto code = static_cast<std::uint16_t>(header);
    std::memcpy(m.bytes.data(), &code, 2);
    std::memcpy(m.bytes.data() + 2, entity.bytes.data(), 16);
    return m;
}

EntityUid_ entity_uid_at(const std::uint8_t* p) { return EntityUid_::from_ptr(p); }

// The wrapped value's text with the sign before its first line.
std::pair<std::string, bool> signed_text(const char* sign, std::pair<std::string, bool> wrapped) {
    return {sign + std::move(wrapped.first), wrapped.second};
}

}  // namespace

PlusEntityUidInstance_ EntityUid_::operator+() const {
    return inline_mark<PlusEntityUidInstance_>(HeaderCode2::PlusEntityUidInstance, *this);
}
MinusEntityUidInstance_ EntityUid_::operator-() const {
    return inline_mark<MinusEntityUidInstance_>(HeaderCode2::MinusEntityUidInstance, *this);
}

EntityUid_ PlusEntityUidInstance_::entity() const { return entity_uid_at(bytes.data() + 2); }
std::pair<std::string, bool> PlusEntityUidInstance_::pretty_print() const {
    return signed_text("+", entity().pretty_print());
}

EntityUid_ MinusEntityUidInstance_::entity() const { return entity_uid_at(bytes.data() + 2); }
std::pair<std::string, bool> MinusEntityUidInstance_::pretty_print() const {
    return signed_text("-", entity().pretty_print());
}

PlusEntityLocalNameInstance_ PlusEntityLocalNameInstance_::new_(const EntityLocalName_& entity) {
    return at(write_wrapped(HeaderCode2::PlusEntityLocalNameInstance, entity.to_bytes()));
}
EntityLocalName_ PlusEntityLocalNameInstance_::entity() const { return EntityLocalName_::new_from_ptr(ptr() + 2); }
std::pair<std::string, bool> PlusEntityLocalNameInstance_::pretty_print() const {
    return signed_text("+", entity().pretty_print());
}

MinusEntityLocalNameInstance_ MinusEntityLocalNameInstance_::new_(const EntityLocalName_& entity) {
    return at(write_wrapped(HeaderCode2::MinusEntityLocalNameInstance, entity.to_bytes()));
}
EntityLocalName_ MinusEntityLocalNameInstance_::entity() const { return EntityLocalName_::new_from_ptr(ptr() + 2); }
std::pair<std::string, bool> MinusEntityLocalNameInstance_::pretty_print() const {
    return signed_text("-", entity().pretty_print());
}

PlusEntityUidInstanceFields_ PlusEntityUidInstanceFields_::new_(const EntityUidFields_& entity) {
    return at(write_wrapped(HeaderCode2::PlusEntityUidInstanceFields, entity.to_bytes()));
}
EntityUidFields_ PlusEntityUidInstanceFields_::entity() const { return EntityUidFields_::new_from_ptr(ptr() + 2); }
std::pair<std::string, bool> PlusEntityUidInstanceFields_::pretty_print(std::size_t indent, bool force_multiline) const {
    return signed_text("+", Any0_::from(entity()).pretty_print(indent, force_multiline));
}

PlusEntityLocalNameInstanceFields_ PlusEntityLocalNameInstanceFields_::new_(const EntityLocalNameFields_& entity) {
    return at(write_wrapped(HeaderCode2::PlusEntityLocalNameInstanceFields, entity.to_bytes()));
}
std::size_t PlusEntityLocalNameInstanceFields_::size_from_raw_pointer(const std::uint8_t* p) {
    const std::size_t name = size_of_qelvalue_at_ptr(p + 9);
    return 9 + name + size_of_qelvalue_at_ptr(p + 9 + name);
}
EntityLocalNameFields_ PlusEntityLocalNameInstanceFields_::entity() const {
    return EntityLocalNameFields_::new_from_ptr(ptr() + 2);
}
std::pair<std::string, bool> PlusEntityLocalNameInstanceFields_::pretty_print(std::size_t indent,
                                                                              bool force_multiline) const {
    return signed_text("+", Any0_::from(entity()).pretty_print(indent, force_multiline));
}

RefinedEntityType_ MinusRefinedEntityType_::entity_type() const { return RefinedEntityType_::new_from_ptr(ptr() + 2); }
std::pair<std::string, bool> MinusRefinedEntityType_::pretty_print() const {
    return {"-" + entity_type().pretty_print(0, false).first, false};
}

}  // namespace qel::layout_types
