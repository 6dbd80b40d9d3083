// is_empty: whether an array, a set or a dict has no element (filler blocks are none).
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/container_walkers.hpp"

using qel::layout_types::Bool_;

QEL_COMPILED_METHOD(is_empty, 345a52aec2fc7144f6bf, 28631ff06e1c9cfb9375, Bool_, (Array_, data_flow_arg)) {
    return Bool_::from_native(data_flow_arg.is_empty());
}
QEL_COMPILED_METHOD(is_empty, 345a52aec2fc7144f6bf, e0932d649f420d86979d, Bool_, (Set_, data_flow_arg)) {
    return Bool_::from_native(data_flow_arg.is_empty());
}
QEL_COMPILED_METHOD(is_empty, 345a52aec2fc7144f6bf, 5451a57cae9fe81d7597, Bool_, (Dict_, data_flow_arg)) {
    return Bool_::from_native(data_flow_arg.keys().next() == std::nullopt);
}
