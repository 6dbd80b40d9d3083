// collapse_plural_keys: the plural keys of a dict that hold an empty set left out. Collapsing a
// plural key that holds elements, and every other collection, is not built yet.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/collections/plural_names.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
namespace cc = qel::qel_functions::collections;
namespace mem = qel::various::memory;

namespace {

Dict_ collapsed(const Dict_& d) {
    mem::DictMut_ out = mem::DictMut(mem::Shelf::Default);
    for (auto it = d.items(); auto pair = it.next();) {
        if (cc::plural_name(pair->first)) {
            if (auto set = pair->second.narrow<Set_>()) {
                if (set->is_empty()) continue;
                qel::panic("not yet implemented");
            }
        }
        out = std::move(out).insert(pair->first, pair->second);
    }
    return std::move(out).freeze();
}

}  // namespace

QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, eed6bec781a8c66f1a5f, Dict_, (Dict_, d)) { return collapsed(d); }
// Any other value: a dict as above; arrays, sets and entities with fields are not built yet; the
// rest (field-less entities and snapshots included) comes back as it is.
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, 73daf76e91cd99a425de, Any0_, (Any0_, x)) {
    if (auto d = x.narrow<Dict_>()) return to_any0(collapsed(*d));
    switch (x.variant()) {
    case Any0Variant::EntityUnidentifiedFields: case Any0Variant::EntityUidFields: case Any0Variant::EntityLocalNameFields:
        qel::panic("not yet implemented");
    default:
        if (x.narrow<Array_>() || x.narrow<Set_>()) qel::panic("not yet implemented");
        return x;
    }
}
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, 6909ad148c88ad597c26, Array_, (Array_, v)) { qel::panic("not yet implemented"); }
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, 446cc475ea44f50e79aa, Set_, (Set_, s)) { qel::panic("not yet implemented"); }
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, 19c89f965b0d06fccb68, EntityUnidentified_, (EntityUnidentified_, x)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, b1795217db6d0e3c1bf9, EntityLocalName_, (EntityLocalName_, x)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, 499dc79fa4793aa3a678, EntityUid_, (EntityUid_, x)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, cae66ada1b698380cd74, EntityUnidentifiedFields_, (EntityUnidentifiedFields_, x)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, 4b8793fa13304aa44628, EntityLocalNameFields_, (EntityLocalNameFields_, x)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(collapse_plural_keys, bd39fb5477749b2994d2, 6be8cc74280d2169a8d3, EntityUidFields_, (EntityUidFields_, x)) {
    qel::panic("not yet implemented");
}
