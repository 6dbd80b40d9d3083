// or_else: the replacement when the piped value is Nil or an error value, else the piped value
// (an empty array or a false Bool is a value like any other).
#include "fx/codebase_manager/compiled_method.hpp"

using qel::layout_types::Any0Variant;

QEL_COMPILED_METHOD(or_else, a05c71d8df81f9a474b3, f7b30d32e836e7207887, Any0_, (Any0_, data_flow_arg), (Any0_, alt_value)) {
    switch (data_flow_arg.variant()) {
    case Any0Variant::Nil:
    case Any0Variant::ErrorWithoutUID:
    case Any0Variant::ErrorWithUID: return alt_value;
    default: return data_flow_arg;
    }
}
