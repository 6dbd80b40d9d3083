// contains: a text within a text (by bytes), an element in an array or set, a key in a dict or
// among an entity's field names (semantic equality).
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_string.hpp"
#include "various/equality.hpp"

namespace {

using namespace qel::layout_types;

bool has_key(IteratorKeysDict1 keys, const Any0_& key) {
    while (auto k = keys.next())
        if (qel::various::semantic_equal(*k, key)) return true;
    return false;
}

}  // namespace

QEL_COMPILED_METHOD(contains, 5fa29b9e5d2ac492a2e8, 143780d5fe29fd0df3ad, Bool_, (String_, data_flow_arg), (String_, sub_str)) {
    return Bool_::from_native(qel::union_types::string_contains(data_flow_arg.as_str(), sub_str.as_str()));
}
QEL_COMPILED_METHOD(contains, 5fa29b9e5d2ac492a2e8, 7b1073139f501a6f2dfa, Bool_, (Array_, data_flow_arg), (Any0_, element)) {
    ArrayIterator it = data_flow_arg.into_iter();
    while (auto e = it.next())
        if (qel::various::semantic_equal(*e, element)) return Bool_::from_native(true);
    return Bool_::from_native(false);
}
QEL_COMPILED_METHOD(contains, 5fa29b9e5d2ac492a2e8, 9049590f33e0282c4ffa, Bool_, (Set_, s), (Any0_, element)) {
    return Bool_::from_native(s.contains(element));
}
QEL_COMPILED_METHOD(contains, 5fa29b9e5d2ac492a2e8, e43213b62882aa8e27d2, Bool_, (Dict_, data_flow_arg), (Any0_, key)) {
    return Bool_::from_native(has_key(data_flow_arg.keys(), key));
}
QEL_COMPILED_METHOD(contains, 5fa29b9e5d2ac492a2e8, bf94150aa1f4c2a1f35c, Bool_, (EntityUnidentifiedFields_, ent), (Any0_, key)) {
    return Bool_::from_native(has_key(ent._keys(), key));
}
QEL_COMPILED_METHOD(contains, 5fa29b9e5d2ac492a2e8, ca532c7e174cd21a2213, Bool_, (EntityUidFields_, ent), (Any0_, key)) {
    return Bool_::from_native(has_key(ent._keys(), key));
}
QEL_COMPILED_METHOD(contains, 5fa29b9e5d2ac492a2e8, 79d1bae0e838724fb6af, Bool_, (EntityLocalNameFields_, ent), (Any0_, key)) {
    return Bool_::from_native(has_key(ent._keys(), key));
}
