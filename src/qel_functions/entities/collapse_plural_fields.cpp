// collapse_plural_fields: the plural fields of an entity that hold an empty array or set left
// out, and those holding exactly one element turned into the singular field with that element.
// Other fields stay as they are; new names are not compared with those already there.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/collections/plural_names.hpp"
#include "qel_functions/entities/entity_heads.hpp"

using namespace qel::layout_types;
namespace cc = qel::qel_functions::collections;
namespace qe = qel::qel_functions::entities;
namespace mem = qel::various::memory;

namespace {

mem::DictMut_ collapsed(mem::DictMut_ out, const Dict_& fields) {
    for (auto it = fields.items(); auto pair = it.next();) {
        if (auto plural = cc::plural_name(pair->first)) {
            if (auto count = cc::element_count(pair->second, 2)) {
                if (*count == 0) continue;
                if (*count == 1) {
                    out = std::move(out).insert(cc::singular_name(*plural), cc::first_element(pair->second));
                    continue;
                }
            }
        }
        out = std::move(out).insert(pair->first, pair->second);
    }
    return out;
}

template <class Entity>
Entity collapsed_entity(const Entity& ent) {
    const ValueBytes stored = ent.to_bytes();
    const Dict_ fields = qe::stored_fields(stored);
    return *qe::write_entity(qe::rewritten_head(stored), [&](mem::DictMut_ d) { return collapsed(std::move(d), fields); })
                .template as<Entity>();
}

}  // namespace

QEL_COMPILED_METHOD(collapse_plural_fields, 75f9129ad0e0fd59562b, 28b49042b84981cc156d, EntityUnidentifiedFields_,
                    (EntityUnidentifiedFields_, ent)) {
    return collapsed_entity(ent);
}
QEL_COMPILED_METHOD(collapse_plural_fields, 75f9129ad0e0fd59562b, d9bf076b6cc14dfa05de, EntityUidFields_, (EntityUidFields_, ent)) {
    return collapsed_entity(ent);
}
QEL_COMPILED_METHOD(collapse_plural_fields, 75f9129ad0e0fd59562b, 5d446a9ba0f9e040f82a, EntityLocalNameFields_, (EntityLocalNameFields_, ent)) {
    return collapsed_entity(ent);
}
QEL_COMPILED_METHOD(collapse_plural_fields, 75f9129ad0e0fd59562b, 10ba87f1528878826a40, EntityUnidentified_, (EntityUnidentified_, ent)) {
    return ent;
}
QEL_COMPILED_METHOD(collapse_plural_fields, 75f9129ad0e0fd59562b, 4cbabc5904793d53229f, EntityUid_, (EntityUid_, ent)) { return ent; }
QEL_COMPILED_METHOD(collapse_plural_fields, 75f9129ad0e0fd59562b, 7c9e429acad03d309c03, EntityLocalName_, (EntityLocalName_, ent)) { return ent; }
