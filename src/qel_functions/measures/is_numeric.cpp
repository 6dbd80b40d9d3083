// is_numeric: whether every character of a text is a number (digits, letter numbers such as
// Roman numerals, other numbers such as superscripts).
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/measures/character_classes.hpp"

QEL_COMPILED_METHOD(is_numeric, 83350ee84ee5f55a2c13, 0844d6ecd503f580475a, Bool_, (String_, data_flow_arg)) {
    return qel::layout_types::Bool_::from_native(qel::qel_functions::measures::all_numeric(data_flow_arg.as_str()));
}
