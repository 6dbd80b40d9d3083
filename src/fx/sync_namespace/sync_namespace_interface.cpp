#include "fx/sync_namespace/sync_namespace_interface.hpp"

#include "fx/effect_dispatch/handler_convention.hpp"
#include "fx/sync_namespace/sync_namespace.hpp"
#include "kit/panic.hpp"

namespace qel::fx::sync_namespace_interface {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;

Any0_ set_in_py_globals_namespace_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "SetInPyGlobalsNamespace");
    auto field = request.field("key_vals");
    if (!field) return request.required("key_vals");
    auto key_vals = field->narrow<layout_types::Dict_>();
    if (!key_vals) return request.wrong_kind("key_vals", "a Dict", "Dict", *field);
    if (auto unexpected = request.unexpected_field({"key_vals"})) return *unexpected;
    if (auto failed = sync_namespace::set_in_py_globals_namespace(*key_vals)) return *failed;
    return effect_dispatch::success_entity("✅ Variables set in Python global namespace");
}

Any0_ remove_from_py_globals_namespace_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "RemoveFromPyGlobalsNamespace");
    auto field = request.field("keys");
    if (!field) return request.required("keys");
    auto keys = field->narrow<layout_types::Array_>();
    if (!keys) return request.wrong_kind("keys", "an Array", "Array", *field);
    if (auto unexpected = request.unexpected_field({"keys"})) return *unexpected;
    if (auto failed = sync_namespace::remove_from_py_globals_namespace(*keys)) return *failed;
    return effect_dispatch::success_entity("✅ Variables removed from Python global namespace");
}

Any0_ start_namespace_sync_process_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "StartNamespaceSyncProcess");
    auto field = request.field("sync_from");
    if (!field) return request.required("sync_from");
    if (!field->narrow<layout_types::Array_>()) return request.wrong_kind("sync_from", "an Array", "Array", *field);
    if (auto unexpected = request.unexpected_field({"sync_from"})) return *unexpected;
    // Nothing is started: a sync process has no defined behaviour yet.
    panic("not yet implemented");
}

}  // namespace qel::fx::sync_namespace_interface
