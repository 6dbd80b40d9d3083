// The effects that ask the type store about one name or token. A handler checks its fields, asks
// exactly one store operation and hands its answer, or its error value, back unchanged.
#include "fx/effect_dispatch/handler_convention.hpp"
#include <map>

#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "fx/type_store_manager/local_stores.hpp"
#include "fx/type_store_manager/relation_types.hpp"
#include "fx/type_store_manager/type_names.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/dict3_builder.hpp"

namespace qel::fx::type_store_manager {
namespace {

namespace mem = various::memory;
using effect_dispatch::EffectRequest;
using layout_types::Any0_;

Any0_ token_bytes(const EntityTypeToken& token) {
    return layout_types::to_any0(
        mem::BytesMut(mem::Shelf::Default).push(std::span<const std::uint8_t>(token.data(), 5)).freeze());
}

// The name effects: "encoding" must be there, no other field, then five bytes.
template <class Lookup>
Any0_ name_effect(const layout_types::Entity_& entity, std::string_view effect, Lookup&& lookup) {
    const EffectRequest request(entity, effect);
    auto value = request.field("encoding");
    if (!value) return request.required("encoding");
    if (auto unexpected = request.unexpected_field({"encoding"})) return *unexpected;
    auto bytes = value->narrow<layout_types::Bytes_>();
    if (!bytes) return request.error("'encoding' must be Bytes");
    const auto data = bytes->data_as_bytes();
    if (data.size() != 5) return request.error("encoding must be exactly 5 bytes");
    EntityTypeToken token;
    std::copy(data.begin(), data.end(), token.begin());
    auto name = lookup(token);
    if (!name) return Any0_::from(name.error());
    return layout_types::to_any0(layout_types::String_::new_(*name));
}

// The encoding effects: the String check comes before the field walk.
template <class Lookup>
Any0_ encoding_effect(const layout_types::Entity_& entity, std::string_view effect, Lookup&& lookup) {
    const EffectRequest request(entity, effect);
    auto value = request.field("name");
    if (!value) return request.required("name");
    auto name = effect_dispatch::string_text(*value);
    if (!name) return request.wrong_kind("name", "a String", "String", *value);
    if (auto unexpected = request.unexpected_field({"name"})) return *unexpected;
    auto token = lookup(*name);
    if (!token) return Any0_::from(token.error());
    return token_bytes(*token);
}

// The local cache as a Dict in both directions, as the local database keeps it: each name maps
// to its five token bytes and the token bytes map back to the name. A name that two stores hold
// appears once.
template <class ForEach>
Any0_ snapshot_effect(const layout_types::Entity_& entity, std::string_view effect, ForEach&& for_each) {
    const EffectRequest request(entity, effect);
    if (auto unexpected = request.unexpected_field({})) return *unexpected;
    std::map<std::string, EntityTypeToken, std::less<>> pairs;
    for_each([&](std::string_view name, const EntityTypeToken& token) { pairs.insert_or_assign(std::string(name), token); });
    mem::Dict3Builder dict;
    for (const auto& [name, token] : pairs) {
        const Any0_ bytes = token_bytes(token);
        const Any0_ text = layout_types::to_any0(layout_types::String_::new_(name));
        (void)dict.add_key_val_no_duplicate_key_check(text, bytes);  // texts and bytes always hash
        (void)dict.add_key_val_no_duplicate_key_check(bytes, text);
    }
    return Any0_::from(std::move(dict).build());
}

}  // namespace
}  // namespace qel::fx::type_store_manager

namespace qel::fx::entity_types_interface {

using layout_types::Any0_;
namespace tsm = type_store_manager;

Any0_ get_entity_type_name_handler(const layout_types::Entity_& entity) {
    return tsm::name_effect(entity, "GetEntityTypeName", [](const tsm::EntityTypeToken& t) { return tsm::get_entity_type_name(t); });
}

Any0_ get_entity_type_encoding_handler(const layout_types::Entity_& entity) {
    return tsm::encoding_effect(entity, "GetEntityTypeEncoding",
                                [](std::string_view name) { return tsm::get_entity_type_encoding_inner(name, true); });
}

Any0_ entity_type_store_local_cache_snapshot_handler(const layout_types::Entity_& entity) {
    return tsm::snapshot_effect(entity, "EntityTypeStoreLocalCacheSnapshot",
                                [](const auto& visit) { tsm::for_each_local_entity_type_pair(visit); });
}

}  // namespace qel::fx::entity_types_interface

namespace qel::fx::relation_types_interface {

using layout_types::Any0_;
namespace tsm = type_store_manager;

Any0_ get_relation_type_name_handler(const layout_types::Entity_& entity) {
    return tsm::name_effect(entity, "GetRelationTypeName",
                            [](const tsm::EntityTypeToken& t) { return tsm::get_relation_type_name(t); });
}

Any0_ get_relation_type_encoding_handler(const layout_types::Entity_& entity) {
    return tsm::encoding_effect(entity, "GetRelationTypeEncoding",
                                [](std::string_view name) { return tsm::get_relation_type_encoding(name); });
}

Any0_ relation_type_store_local_cache_snapshot_handler(const layout_types::Entity_& entity) {
    return tsm::snapshot_effect(entity, "RelationTypeStoreLocalCacheSnapshot",
                                [](const auto& visit) { tsm::for_each_local_relation_type_pair(visit); });
}

}  // namespace qel::fx::relation_types_interface
