// to_entity: entity values made from their parts: a reference from a UID text and a type, an
// entity with fields from a fields dict and a type (with or without a UID text), and the
// reference that stands for a dictionary database.
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/write.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

std::span<const std::uint8_t> token_of(const EntityType_& et) { return {et.bytes.data() + 1, 5}; }

EntityUid_ entity_uid(std::span<const std::uint8_t> token, std::span<const std::uint8_t> uid) {
    std::array<std::uint8_t, 16> b{};
    b[0] = 33;
    std::memcpy(b.data() + 1, token.data(), 5);
    std::memcpy(b.data() + 6, uid.data(), 10);
    return EntityUid_::from_ptr(b.data());
}

// Entity fields are a Dict1 or Dict2 keyed by names: a Dict3 is rebuilt pair by pair (its hashed
// layout has no place inside an entity), and a key that is no string is refused rather than
// written where no field lookup would find it.
Dict_ entity_fields(const Dict_& fields) {
    for (auto it = fields.items(); auto pair = it.next();)
        if (!pair->first.narrow<String_>()) qel::panic("field names must be strings");
    if (fields.layout() != Any0Variant::Dict3) return fields;
    mem::DictMut_ out = mem::DictMut(mem::Shelf::Default);
    for (auto it = fields.items(); auto pair = it.next();) out = std::move(out).insert(pair->first, pair->second);
    return std::move(out).freeze();
}

// Header, token, identity, then the whole fields dict, in one allocation on the shelf.
Entity_ with_fields(std::uint8_t header, const EntityType_& et, std::span<const std::uint8_t> uid,
                    const Dict_& fields) {
    const Dict_ dict = entity_fields(fields);
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, token_of(et));
    bc = mem::write_raw(bc, uid);
    bc = mem::write_raw(bc, dict.to_bytes());
    mem::finalize_allocation(bc);
    return *qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start)).to_Entity();
}

}  // namespace

QEL_COMPILED_METHOD(to_entity, 75ec7f55b43489c83e7d, 4db6b405e4c50cd9cbd7, EntityUid_, (DictDatabase_, db)) {
    auto token = qel::fx::type_store_manager::get_or_generate_encoding("DictDatabase");
    if (!token) qel::panic(token.error());
    return entity_uid(std::span<const std::uint8_t>(token->data(), 5), std::span<const std::uint8_t>(db.bytes.data() + 2, 10));
}

QEL_COMPILED_METHOD(to_entity, 75ec7f55b43489c83e7d, a2dfee36e296e711af63, EntityUid_, (String_, uid),
                    (EntityType_, et)) {
    std::string_view text = uid.as_str();
    constexpr std::string_view kLeaf = "\xF0\x9F\x8D\x83-";
    if (text.size() > 4 && text.starts_with(kLeaf)) text.remove_prefix(kLeaf.size());
    auto parsed = PlatonicUID_::parse_bare_hex(text);
    if (!parsed)
        qel::panic("Invalid UID format: it must be of the form '\xF0\x9F\x8D\x83-00878ad7899e4a22afaa'" + parsed.error());
    return entity_uid(token_of(et), parsed->bytes);
}

QEL_COMPILED_METHOD(to_entity, 75ec7f55b43489c83e7d, d845db7a135822375e90, Entity_, (Dict_, fields),
                    (EntityType_, et)) {
    if (fields.length() == 0) {
        std::array<std::uint8_t, 6> b = et.bytes;
        b[0] = 35;
        return *Any0_::from(EntityUnidentified_::from_ptr(b.data())).to_Entity();
    }
    return with_fields(44, et, {}, fields);
}

QEL_COMPILED_METHOD(to_entity, 75ec7f55b43489c83e7d, e9acb07d4db70ca899ec, Entity_, (Dict_, fields),
                    (EntityType_, et), (String_, uid)) {
    auto parsed = PlatonicUID_::new_(uid.as_str());
    if (!parsed) qel::panic("\xF0\x9F\x92\xA5 Invalid UID passed into 'to_entity'" + parsed.error());
    if (fields.length() == 0) return *Any0_::from(entity_uid(token_of(et), parsed->bytes)).to_Entity();
    return with_fields(45, et, parsed->bytes, fields);
}
