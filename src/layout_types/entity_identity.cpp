// Entity types, their minus wrapper, and the entities without fields: known by type alone, by a
// platonic UID, or by a local name.
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;
using V = Any0Variant;

bool is_string(V v) { return v == V::StringShort || v == V::StringMedium || v == V::StringLong; }
bool is_integer(V v) { return kKindOfVariant[static_cast<std::size_t>(v)] == Any1Variant::Int; }

}  // namespace

std::pair<std::string, bool> EntityType_::pretty_print() const { return {entity_type_text(bytes.data() + 1), false}; }

std::string EntityType_::low_level_repr() const { return "ET('" + to_hex(bytes.data() + 1, 5) + "')"; }

MinusEntityType_ MinusEntityType_::new_(const EntityType_& entity_type) {
    MinusEntityType_ m;
    m.bytes[0] = 84;
    m.bytes[1] = 4;
    std::memcpy(m.bytes.data() + 2, entity_type.bytes.data(), 6);
    return m;
}

EntityType_ MinusEntityType_::entity_type() const { return EntityType_::from_token(bytes.data() + 3); }

std::pair<std::string, bool> MinusEntityType_::pretty_print() const {
    return {"-" + entity_type().pretty_print().first, false};
}

EntityUnidentified_ EntityUnidentified_::new_(const EntityType_& entity_type) {
    EntityUnidentified_ e;
    e.bytes[0] = 35;
    std::memcpy(e.bytes.data() + 1, entity_type.bytes.data() + 1, 5);
    return e;
}

EntityType_ EntityUnidentified_::_entity_type() const { return EntityType_::from_token(bytes.data() + 1); }

std::pair<std::string, bool> EntityUnidentified_::pretty_print() const {
    return {entity_type_text(bytes.data() + 1) + "()", false};
}

std::expected<EntityUid_, std::string> EntityUid_::new_(const EntityType_& entity_type, std::string_view uid) {
    // The entity builder owns the parsing and the "InvalidUID: " text; it writes into a local
    // buffer, never onto the shelf.
    std::vector<std::uint8_t> buffer;
    mem::EntityToken token;
    std::memcpy(token.data(), entity_type.bytes.data() + 1, 5);
    auto written = mem::EntityMut(token, mem::get_buffer_control(buffer)).add_platonic_uid_generic(uid);
    if (!written) return std::unexpected(std::move(written.error()));
    EntityUid_ e;
    std::memcpy(e.bytes.data(), buffer.data(), 16);
    return e;
}

EntityUid_ EntityUid_::new_with_random_uid(const EntityType_& entity_type) {
    EntityUid_ e;
    e.bytes[0] = 33;
    std::memcpy(e.bytes.data() + 1, entity_type.bytes.data() + 1, 5);
    std::size_t filled = 0;
    while (filled < 10) {
        ssize_t n = getrandom(e.bytes.data() + 6 + filled, 10 - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            qel::panic(std::string("the operating system gave no random bytes: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(n);
    }
    return e;
}

EntityType_ EntityUid_::_entity_type() const { return EntityType_::from_token(bytes.data() + 1); }

std::string EntityUid_::_uid() const {
    PlatonicUID_ uid;
    std::memcpy(uid.bytes.data(), bytes.data() + 6, 10);
    return uid.to_string();
}

std::pair<std::string, bool> EntityUid_::pretty_print() const {
    return {entity_type_text(bytes.data() + 1) + "('" + _uid() + "')", false};
}

std::expected<EntityLocalName_, std::string> EntityLocalName_::new_(const EntityType_& entity_type,
                                                                    const Any0_& name) {
    const V v = name.variant();
    if (!is_string(v) && !is_integer(v)) return std::unexpected(std::string("Local name must be a String or an Int"));
    const ValueBytes name_bytes = name.to_bytes();
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::uint8_t{32});
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(entity_type.bytes.data() + 1, 5));
    bc = mem::write_raw(bc, std::uint8_t{0});
    bc = mem::write_raw(bc, name_bytes);
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

EntityType_ EntityLocalName_::_entity_type() const { return EntityType_::from_token(ptr() + 1); }

Any0_ EntityLocalName_::_local_name() const { return qel_value_from_pointer_no_copy(ptr() + 7); }

std::optional<std::string> EntityLocalName_::local_name() const {
    auto s = _local_name().narrow<String_>();
    if (!s) return std::nullopt;
    return std::string(s->as_str());
}

std::pair<std::string, bool> EntityLocalName_::pretty_print() const {
    return *entity_pretty_print(Any0_::from(*this), 0, false);
}

}  // namespace qel::layout_types
