// to_fx_instance: any entity, in whatever form, wrapped whole into an effect instance of its type.
#include "fx/codebase_manager/compiled_method.hpp"

QEL_COMPILED_METHOD(to_fx_instance, f5b87d0a5ff08ebfd285, adcaa374dc9f01f234b6, FXInstance_, (Entity_, ent)) {
    return qel::layout_types::FXInstance_::new_from_entity(ent);
}
