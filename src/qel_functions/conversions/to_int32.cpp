// to_int32: a Bool as 0 or 1. Texts and other integers have no conversion yet.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"

using qel::layout_types::Int32_;

QEL_COMPILED_METHOD(to_int32, e1ac6ffc13e49549564a, 5f786a8cee76f294e929, Int32_, (Bool_, x)) {
    return *qel::layout_types::inline_number<std::int32_t>(10, x.bytes[1] != 0 ? 1 : 0).as<Int32_>();
}
QEL_COMPILED_METHOD(to_int32, e1ac6ffc13e49549564a, b9bd8d0a700e893d79e2, Int32_, (String_, x)) { qel::panic("not yet implemented"); }
QEL_COMPILED_METHOD(to_int32, e1ac6ffc13e49549564a, 64a361d2fa7bf54b4ebf, Int32_, (Int_, x)) { qel::panic("not yet implemented"); }
