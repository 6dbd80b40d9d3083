// wrap: a dict as the fields of an entity (or an effect instance) of a given type and identity,
// optionally taking the entity's UID from the dict's "_uid" key.
#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/uids.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/write.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

// An entity's fields dict is a Dict1 or Dict2 with string keys: readers rely on both. A hashed
// dict is written again as a contiguous one with the same pairs in order; other dicts are kept
// byte for byte.
Dict_ as_fields(const Dict_& d) {
    bool hashed = d.which() == DictMember::Dict3;
    IteratorKeysDict1 keys = d.keys();
    while (auto k = keys.next())
        if (!k->narrow<String_>()) qel::panic("field names must be strings");
    if (!hashed) return d;
    auto out = mem::DictMut(mem::Shelf::Default);
    IteratorItemsDict1 items = d.items();
    while (auto kv = items.next()) out = std::move(out).insert(kv->first, kv->second);
    return std::move(out).freeze();
}

// The headers, the identity bytes (what follows the type wrapper's header) and the fields.
const std::uint8_t* write(std::initializer_list<std::uint8_t> headers, ValueBytes identity, const Dict_& fields) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    for (std::uint8_t h : headers) bc = mem::write_raw(bc, h);
    bc = mem::write_raw(bc, identity);
    bc = mem::write_raw(bc, fields.to_bytes());
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

template <class Wrapper>
ValueBytes after_header(const Wrapper& t) {
    return t.to_bytes().subspan(1);
}

constexpr std::string_view kUidKey = "_uid";

Entity_ wrap_with_uid(const Dict_& d, const EntityType_& t) {
    std::optional<std::array<std::uint8_t, 10>> uid;
    if (auto v = d.get(kUidKey)) {
        if (auto text = v->narrow<String_>()) {
            std::string_view rest = text->as_str();
            if (rest.starts_with("🍃-")) rest.remove_prefix(std::string_view("🍃-").size());
            auto parsed = PlatonicUID_::parse_bare_hex(rest);
            if (!parsed)
                qel::panic("the value associated with the key '_uid' in the Dict must be a valid Platonic UID: " +
                           parsed.error());
            uid = parsed->bytes;
        }
    }
    auto out = mem::DictMut(mem::Shelf::Default);
    IteratorItemsDict1 items = d.items();
    while (auto kv = items.next()) {
        auto key = kv->first.narrow<String_>();
        if (!key) qel::panic("field names must be strings");
        if (key->as_str() == kUidKey) continue;
        out = std::move(out).insert(kv->first, kv->second);
    }
    const Dict_ fields = std::move(out).freeze();
    const ValueBytes token = after_header(t);
    if (!uid) return *Any0_::from(EntityUnidentifiedFields_::at(write({44}, token, fields))).to_Entity();
    std::array<std::uint8_t, 15> identity;
    std::memcpy(identity.data(), token.data(), 5);
    std::memcpy(identity.data() + 5, uid->data(), 10);
    return *Any0_::from(EntityUidFields_::at(write({45}, identity, fields))).to_Entity();
}

}  // namespace

QEL_COMPILED_METHOD(wrap, f785bea2a3a0455df379, 3def9270e75ac7dd8115, EntityUnidentifiedFields_, (Dict_, data_flow_arg),
                    (EntityUnidentified_, type_wrapper)) {
    return EntityUnidentifiedFields_::at(write({44}, after_header(type_wrapper), as_fields(data_flow_arg)));
}
QEL_COMPILED_METHOD(wrap, f785bea2a3a0455df379, d5ddbcb6aa6e0a8631ad, EntityUnidentifiedFields_, (Dict_, data_flow_arg),
                    (EntityType_, type_wrapper)) {
    return EntityUnidentifiedFields_::at(write({44}, after_header(type_wrapper), as_fields(data_flow_arg)));
}
QEL_COMPILED_METHOD(wrap, f785bea2a3a0455df379, 610b75b02e857a4c72f7, EntityUidFields_, (Dict_, data_flow_arg),
                    (EntityUid_, type_wrapper)) {
    return EntityUidFields_::at(write({45}, after_header(type_wrapper), as_fields(data_flow_arg)));
}
QEL_COMPILED_METHOD(wrap, f785bea2a3a0455df379, ca8e4cff41f08522275d, EntityLocalNameFields_, (Dict_, data_flow_arg),
                    (EntityLocalName_, type_wrapper)) {
    return EntityLocalNameFields_::at(write({46}, after_header(type_wrapper), as_fields(data_flow_arg)));
}
QEL_COMPILED_METHOD(wrap, f785bea2a3a0455df379, 8fa68d721b54d8261691, FXInstance_, (Dict_, data_flow_arg),
                    (FXType_, type_wrapper)) {
    return FXInstance_::at(write({69, 44}, after_header(type_wrapper), as_fields(data_flow_arg)));
}
QEL_COMPILED_METHOD(wrap, f785bea2a3a0455df379, b9f24afe93362bcfde24, Entity_, (Dict_, data_flow_arg),
                    (EntityType_, type_wrapper), (Bool_, with_uid)) {
    if (!with_uid.to_native())
        return *Any0_::from(EntityUnidentifiedFields_::at(write({44}, after_header(type_wrapper), as_fields(data_flow_arg))))
                    .to_Entity();
    return wrap_with_uid(data_flow_arg, type_wrapper);
}
