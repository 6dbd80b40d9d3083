// The effects over the content store: fetch, insert and list each of its three record kinds.
// Every handler checks its fields in a fixed order (required field; for inserts, that the value
// is an entity; unexpected fields; the kind of key or record), does one store operation and
// answers one value: the result, nil for an absent key, or an error value.
#include <array>
#include <cstring>
#include <string>

#include "fx/codebase_manager_v2/content_store.hpp"
#include "fx/effect_dispatch/handler_convention.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "qel_functions/hashing/merkle_hash.hpp"
#include "qel_functions/strings/text_values.hpp"

namespace qel::fx::codebase_manager_v2::interface {
namespace {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;
using layout_types::Any0Variant;

constexpr std::array<std::string_view, 3> kMethodTypes = {"MethodDefinitionPython", "MethodDefinitionRust", "MethodDefinition"};
constexpr std::array<std::string_view, 1> kFunctionTypes = {"FunctionDefinition"};
constexpr std::array<std::string_view, 1> kModuleTypes = {"CoupledMethodsModule"};

// Whether the five token bytes are those of one of the named types. A name without a token
// matches nothing (nothing of that type can have been made).
bool token_is_one_of(const std::uint8_t* token, std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        auto t = type_store_manager::get_or_generate_encoding(name);
        if (t && std::memcmp(t->data(), token, 5) == 0) return true;
    }
    return false;
}

// A Merkle reference to an entity of one of the named types.
bool is_typed_reference(const Any0_& key, std::span<const std::string_view> names) {
    if (key.variant() != Any0Variant::MerkleHash) return false;
    const auto bytes = key.to_bytes();
    return bytes.size() == 39 && bytes[1] == 1 && token_is_one_of(bytes.data() + 2, names);
}

// An entity with fields and without identity, of one of the named types.
bool is_record_of(const Any0_& value, std::span<const std::string_view> names) {
    if (value.variant() != Any0Variant::EntityUnidentifiedFields) return false;
    const auto bytes = value.to_bytes();
    return bytes.size() >= 6 && token_is_one_of(bytes.data() + 1, names);
}

Any0_ stored_or_nil(const Any0_& key) {
    auto found = codebase_manager_v2::get(key);
    return found ? *found : qel_functions::strings::nil();
}

template <class Check>
Any0_ get_effect(const layout_types::Entity_& entity, std::string_view effect, Check is_key, std::string_view refusal) {
    const EffectRequest request(entity, effect);
    const auto key = request.field("key");
    if (!key) return request.required("key");
    if (auto unexpected = request.unexpected_field({"key"})) return *unexpected;
    if (!is_key(*key)) return request.error(refusal);
    return stored_or_nil(*key);
}

Any0_ snapshot_effect(const layout_types::Entity_& entity, std::string_view effect, Any0_ (*take)()) {
    const EffectRequest request(entity, effect);
    if (auto unexpected = request.unexpected_field({})) return *unexpected;
    return take();
}

// The checks an insert shares; the record when they pass, else the answer.
std::expected<layout_types::Entity_, Any0_> insert_record(const EffectRequest& request, std::span<const std::string_view> types,
                                                          std::string_view refusal) {
    const auto value = request.field("value");
    if (!value) return std::unexpected(request.required("value"));
    const auto record = value->narrow<layout_types::Entity_>();
    if (!record) return std::unexpected(request.wrong_kind("value", "an Entity", "Entity", *value));
    if (auto unexpected = request.unexpected_field({"value"})) return std::unexpected(*unexpected);
    if (!is_record_of(*value, types)) return std::unexpected(request.error(refusal));
    return *record;
}

Any0_ insert_by_reference(const layout_types::Entity_& entity, std::string_view effect, std::span<const std::string_view> types,
                          std::string_view refusal) {
    const EffectRequest request(entity, effect);
    const auto record = insert_record(request, types, refusal);
    if (!record) return record.error();
    const layout_types::MerkleHash_ key = qel_functions::hashing::merkle_hash(layout_types::to_any0(*record));
    if (auto stored = codebase_manager_v2::insert(key, *record); !stored) return request.error(stored.error());
    return Any0_::from(key);
}

}  // namespace

Any0_ get_from_function_spec_store_handler(const layout_types::Entity_& entity) {
    return get_effect(entity, "GetFromFunctionSpecStore", [](const Any0_& k) { return k.variant() == Any0Variant::QelOpEmptyHash; },
                      "'key' must be a hash QelOp");
}

Any0_ get_from_method_implementation_store_handler(const layout_types::Entity_& entity) {
    return get_effect(entity, "GetFromMethodImplementationStore", [](const Any0_& k) { return is_typed_reference(k, kMethodTypes); },
                      "'key' must be an ET.MethodDefinitionPython, ET.MethodDefinitionRust, or ET.MethodDefinition typed Merkle reference");
}

Any0_ get_from_coupled_methods_module_store_handler(const layout_types::Entity_& entity) {
    return get_effect(entity, "GetFromCoupledMethodsModuleStore", [](const Any0_& k) { return is_typed_reference(k, kModuleTypes); },
                      "'key' must be an ET.CoupledMethodsModule typed Merkle reference");
}

Any0_ function_spec_store_snapshot_v2_handler(const layout_types::Entity_& entity) {
    return snapshot_effect(entity, "FunctionSpecStoreSnapshotV2", &function_spec_snapshot);
}

Any0_ method_implementation_store_snapshot_handler(const layout_types::Entity_& entity) {
    return snapshot_effect(entity, "MethodImplementationStoreSnapshot", &method_implementation_snapshot);
}

Any0_ coupled_methods_module_store_snapshot_handler(const layout_types::Entity_& entity) {
    return snapshot_effect(entity, "CoupledMethodsModuleStoreSnapshot", &coupled_methods_module_snapshot);
}

Any0_ insert_into_function_spec_store_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "InsertIntoFunctionSpecStore");
    const auto record = insert_record(request, kFunctionTypes, "'value' must be a field-bearing ET.FunctionDefinition");
    if (!record) return record.error();
    const auto key = insert_function_spec(*record);
    if (!key) return request.error(key.error());
    return Any0_::from(*key);
}

Any0_ insert_into_method_implementation_store_handler(const layout_types::Entity_& entity) {
    return insert_by_reference(entity, "InsertIntoMethodImplementationStore", kMethodTypes,
                               "'value' must be a field-bearing ET.MethodDefinitionPython, ET.MethodDefinitionRust, or ET.MethodDefinition");
}

Any0_ insert_into_coupled_methods_module_store_handler(const layout_types::Entity_& entity) {
    return insert_by_reference(entity, "InsertIntoCoupledMethodsModuleStore", kModuleTypes,
                               "'value' must be a field-bearing ET.CoupledMethodsModule");
}

}  // namespace qel::fx::codebase_manager_v2::interface
