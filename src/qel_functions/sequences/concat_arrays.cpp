// concat_arrays: two arrays joined, the same result as the array method of concat_two.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/sequences/concat_two.hpp"

QEL_COMPILED_METHOD(concat_arrays, c95318d7d1a42114a0de, c66ef34d174a12de4b56, Array_, (Array_, data_flow_arg),
                    (Array_, v2)) {
    return qel::qel_functions::sequences::concat_two(data_flow_arg, v2);
}
