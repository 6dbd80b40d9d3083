// wrap_as_array: the one-element array holding the value.
#include "fx/codebase_manager/compiled_method.hpp"
#include "various/memory/builders.hpp"

QEL_COMPILED_METHOD(wrap_as_array, 60df6f84ff919db6f94c, 055e73132fb8a3b7eed6, Array_, (Any0_, data_flow_arg)) {
    namespace mem = qel::various::memory;
    return mem::ArrayMut(mem::Shelf::Default).append(data_flow_arg).freeze();
}
