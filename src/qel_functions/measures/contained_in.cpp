// contained_in: whether a text is part of another text, or a value is equal (semantically) to
// a key of a dict, a member of a set or an element of an array.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/array_iterators.hpp"
#include "union_types/type_string.hpp"
#include "various/equality.hpp"

using qel::layout_types::Bool_;

QEL_COMPILED_METHOD(contained_in, 05f05f99cf3b07e462f5, 0d2ce0c4746e92fff004, Bool_, (String_, data_flow_arg),
                    (String_, super_string)) {
    return Bool_::from_native(qel::union_types::string_contains(super_string.as_str(), data_flow_arg.as_str()));
}
QEL_COMPILED_METHOD(contained_in, 05f05f99cf3b07e462f5, df256305e41e97bf19a7, Bool_, (Any0_, data_flow_arg), (Dict_, d)) {
    auto keys = d.keys();
    while (auto k = keys.next())
        if (qel::various::semantic_equal(*k, data_flow_arg)) return Bool_::from_native(true);
    return Bool_::from_native(false);
}
QEL_COMPILED_METHOD(contained_in, 05f05f99cf3b07e462f5, 1efbaed7a1c39a476b98, Bool_, (Any0_, data_flow_arg), (Set_, s)) {
    return Bool_::from_native(s.contains(data_flow_arg));
}
QEL_COMPILED_METHOD(contained_in, 05f05f99cf3b07e462f5, b21fa7200bc34e5ca840, Bool_, (Any0_, data_flow_arg), (Array_, s)) {
    qel::layout_types::ArrayIterator it = s.into_iter();
    while (auto e = it.next())
        if (qel::various::semantic_equal(*e, data_flow_arg)) return Bool_::from_native(true);
    return Bool_::from_native(false);
}
