// validate_layout: one method per checked layout, each answering through its plain function
// (validate_layout.hpp). Declared in the order the function specification lists them.
#include "qel_functions/inspection/validate_layout.hpp"

#include "fx/codebase_manager/compiled_method.hpp"

namespace ins = qel::qel_functions::inspection;

QEL_COMPILED_METHOD(validate_layout, 4d7829c16d8af2d705f9, 6492f0d7438885ca0925, Any0_, (Graph2_, g)) {
    return ins::validate_graph2(g);
}
QEL_COMPILED_METHOD(validate_layout, 4d7829c16d8af2d705f9, 18726c705e6f31f49c98, Any0_, (Dict3_, d)) {
    return ins::validate_dict3(d);
}
QEL_COMPILED_METHOD(validate_layout, 4d7829c16d8af2d705f9, e9f4a2c81d5b76938402, Any0_, (Array1_, arr)) {
    return ins::validate_array1(arr);
}
QEL_COMPILED_METHOD(validate_layout, 4d7829c16d8af2d705f9, d076d417441ab242eeb6, Any0_, (Array2_, arr)) {
    return ins::validate_array2(arr);
}
QEL_COMPILED_METHOD(validate_layout, 4d7829c16d8af2d705f9, 4f82b9d6a3e7c1504928, Any0_, (Dict1_, d)) {
    return ins::validate_dict1(d);
}
QEL_COMPILED_METHOD(validate_layout, 4d7829c16d8af2d705f9, 9a5c3f1e8d2b47069158, Any0_, (Dict2_, d)) {
    return ins::validate_dict2(d);
}
QEL_COMPILED_METHOD(validate_layout, 4d7829c16d8af2d705f9, c8f5a1d349b70e682947, Any0_, (Set1_, s)) {
    return ins::validate_set1(s);
}
QEL_COMPILED_METHOD(validate_layout, 4d7829c16d8af2d705f9, 2b7e9c4f6a8d31057269, Any0_, (Set2_, s)) {
    return ins::validate_set2(s);
}
