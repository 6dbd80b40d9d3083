// drop_fields: an entity with fields as the same entity without them.
#include <fmt/format.h>

#include <array>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "various/memory/write.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

const std::uint8_t* write(std::uint8_t header, ValueBytes identity, std::optional<std::uint8_t> marker = std::nullopt,
                          ValueBytes name = {}) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, identity);
    if (marker) bc = mem::write_raw(bc, *marker);
    bc = mem::write_raw(bc, name);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

// The two forms held inline: header and the bytes after it.
template <class Handle, std::size_t N>
Handle inline_form(std::uint8_t header, const std::uint8_t* after_header) {
    std::array<std::uint8_t, N> b{};
    b[0] = header;
    std::memcpy(b.data() + 1, after_header, N - 1);
    return Handle::from_ptr(b.data());
}

EntityUnidentified_ without_fields(const EntityUnidentifiedFields_& e) {
    return inline_form<EntityUnidentified_, 6>(35, e.ptr() + 1);
}
EntityUid_ without_fields(const EntityUidFields_& e) { return inline_form<EntityUid_, 16>(33, e.ptr() + 1); }
// The local name keeps its value; the marker becomes 0 (a plain local name), except under a nil
// name, which only the UID marker allows: there the marker stays, or the entity would be broken.
EntityLocalName_ without_fields(const EntityLocalNameFields_& e) {
    const Any0_ name = e._local_name();
    const std::uint8_t marker = name.variant() == Any0Variant::Nil ? e.ptr()[6] : 0;
    return EntityLocalName_::at(write(32, ValueBytes(e.ptr() + 1, 5), marker, name.to_bytes()));
}

}  // namespace

QEL_COMPILED_METHOD(drop_fields, 7456f7d8735ff7befbd9, 158aba979f7f0b4e2095, Entity_, (Entity_, data_flow_arg)) {
    const Any0_ e = to_any0(data_flow_arg);
    switch (e.variant()) {
    case Any0Variant::EntityUnidentifiedFields: return *Any0_::from(without_fields(*e.as<EntityUnidentifiedFields_>())).to_Entity();
    case Any0Variant::EntityUidFields: return *Any0_::from(without_fields(*e.as<EntityUidFields_>())).to_Entity();
    case Any0Variant::EntityLocalNameFields: return *Any0_::from(without_fields(*e.as<EntityLocalNameFields_>())).to_Entity();
    case Any0Variant::EntityUnidentified:
    case Any0Variant::EntityUid:
    case Any0Variant::EntityLocalName: return data_flow_arg;
    default: qel::panic(fmt::format("drop_fields: unsupported entity variant: {}", debug_form(data_flow_arg)));
    }
}
QEL_COMPILED_METHOD(drop_fields, 7456f7d8735ff7befbd9, 464f810ed01ea4d92f43, EntityUnidentified_,
                    (EntityUnidentifiedFields_, data_flow_arg)) {
    return without_fields(data_flow_arg);
}
QEL_COMPILED_METHOD(drop_fields, 7456f7d8735ff7befbd9, 772bb66d8cd37425dc1f, EntityUid_, (EntityUidFields_, data_flow_arg)) {
    return without_fields(data_flow_arg);
}
QEL_COMPILED_METHOD(drop_fields, 7456f7d8735ff7befbd9, 74305b1d05ca65c050c0, EntityLocalName_,
                    (EntityLocalNameFields_, data_flow_arg)) {
    return without_fields(data_flow_arg);
}
