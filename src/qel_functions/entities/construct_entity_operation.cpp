// construct_entity as an operation: the call form of an entity type (the type, the positional
// arguments that give its identity, the fields by name) into one entity form. The three-argument
// method keeps every field as given; the four-argument one may drop empty plural fields.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/entities/construct_entity.hpp"

QEL_COMPILED_METHOD(construct_entity, cd36d379d503d7a78cb1, 2bd109e05e8be5927eaf, Any0_, (EntityType_, et), (Array_, args),
                    (Dict_, kwargs)) {
    return qel::qel_functions::entities::construct_entity(et, args, kwargs, false);
}
QEL_COMPILED_METHOD(construct_entity, cd36d379d503d7a78cb1, 9ed2455e34833d4803bd, Any0_, (EntityType_, et), (Array_, args),
                    (Dict_, kwargs), (Bool_, remove_empty_fields)) {
    return qel::qel_functions::entities::construct_entity(et, args, kwargs, remove_empty_fields.to_native());
}
