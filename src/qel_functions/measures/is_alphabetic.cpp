// is_alphabetic: whether every character of a text is alphabetic.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/measures/character_classes.hpp"

QEL_COMPILED_METHOD(is_alphabetic, 8e40aa6534075f0bee8e, eaff642c34fc4153337a, Bool_, (String_, data_flow_arg)) {
    return qel::layout_types::Bool_::from_native(qel::qel_functions::measures::all_alphabetic(data_flow_arg.as_str()));
}
