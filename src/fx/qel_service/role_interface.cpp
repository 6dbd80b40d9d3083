// The effects of the process role and of the supervisor connection.
#include <fmt/format.h>

#include "fx/effect_dispatch/handler_convention.hpp"
#include "fx/qel_service/pelmarix_connection.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::role_interface {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;
namespace mem = various::memory;
namespace svc = qel_service;

Any0_ get_role_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "GetRole");
    if (auto unexpected = request.unexpected_field({})) return *unexpected;
    return layout_types::to_any0(layout_types::String_::new_(svc::role_text(svc::get_role())));
}

Any0_ set_role_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "SetRole");
    auto role_value = request.field("role");
    if (!role_value) return request.required("role");
    auto text = effect_dispatch::string_text(*role_value);
    if (!text) return request.wrong_kind("role", "a String", "String", *role_value);
    if (auto unexpected = request.unexpected_field({"role"})) return *unexpected;
    auto role = svc::role_from_str(*text);
    if (!role)
        return request.error(
            fmt::format("Unknown role '{}'. Valid roles: pelmarix, qpython, user_python_process", *text),
            {{"got_value", *text}});
    svc::set_role(*role);
    return Any0_::from(mem::EntityMut("Success", mem::Shelf::Default).add_field("role", *role_value).freeze());
}

Any0_ pelmarix_status_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "PelmarixStatus");
    if (auto unexpected = request.unexpected_field({})) return *unexpected;
    return svc::pelmarix_state_to_entity(svc::pelmarix_status());
}

Any0_ connect_to_pelmarix_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "ConnectToPelmarix");
    if (auto unexpected = request.unexpected_field({})) return *unexpected;
    return svc::pelmarix_state_to_entity(svc::connect_to_pelmarix());
}

Any0_ disconnect_from_pelmarix_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "DisconnectFromPelmarix");
    if (auto unexpected = request.unexpected_field({})) return *unexpected;
    svc::disconnect_from_pelmarix();
    return effect_dispatch::success_entity("disconnected");
}

}  // namespace qel::fx::role_interface
