// constant_func: the constant, whatever is piped in (an error value included).
#include "fx/codebase_manager/compiled_method.hpp"

QEL_COMPILED_METHOD(constant_func, 88ec29b15d593b90e36c, edb1a066f12a361cd5e3, Any0_, (Any0_, data_flow_arg), (Any0_, const_val)) {
    return const_val;
}
