// to_entity_type: the entity type of a name, through the type store (which assigns a token to a
// name it does not know yet when its policy allows).
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

QEL_COMPILED_METHOD(to_entity_type, 798cf3c81a3101ac0fa5, 5defa7ac822a912847e4, EntityType_, (String_, s)) {
    auto type = qel::layout_types::EntityType_::new_(s.as_str());
    if (!type) qel::panic_unwrap_err(type.error());
    return *type;
}
