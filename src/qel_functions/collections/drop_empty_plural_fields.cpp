// drop_empty_plural_fields: the plural entries of a dict or of an entity's fields that hold an
// empty set or an empty dict left out. Empty arrays stay. An entity keeps its head byte for byte.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/collections/plural_names.hpp"
#include "qel_functions/entities/entity_heads.hpp"

using namespace qel::layout_types;
namespace cc = qel::qel_functions::collections;
namespace qe = qel::qel_functions::entities;
namespace mem = qel::various::memory;

namespace {

mem::DictMut_ kept_pairs(mem::DictMut_ out, const Dict_& d) {
    for (auto it = d.items(); auto pair = it.next();)
        if (!(cc::plural_name(pair->first) && cc::is_empty_set_or_dict(pair->second)))
            out = std::move(out).insert(pair->first, pair->second);
    return out;
}

template <class Entity>
Entity without_empty_plural_fields(const Entity& ent) {
    const ValueBytes stored = ent.to_bytes();
    const Dict_ fields = qe::stored_fields(stored);
    return *qe::write_entity(qe::stored_head(stored), [&](mem::DictMut_ d) { return kept_pairs(std::move(d), fields); })
                .template as<Entity>();
}

}  // namespace

QEL_COMPILED_METHOD(drop_empty_plural_fields, b1a1129fa34e4dcfc402, dcfc4dcc973c8e9713dd, Dict_, (Dict_, d)) {
    return kept_pairs(mem::DictMut(mem::Shelf::Default), d).freeze();
}
QEL_COMPILED_METHOD(drop_empty_plural_fields, b1a1129fa34e4dcfc402, 332ab709be217d482961, EntityUnidentifiedFields_,
                    (EntityUnidentifiedFields_, ent)) {
    return without_empty_plural_fields(ent);
}
QEL_COMPILED_METHOD(drop_empty_plural_fields, b1a1129fa34e4dcfc402, 8da95234f523454b3888, EntityUidFields_, (EntityUidFields_, ent)) {
    return without_empty_plural_fields(ent);
}
QEL_COMPILED_METHOD(drop_empty_plural_fields, b1a1129fa34e4dcfc402, 1d99a1fbdd0fe7e11617, EntityLocalNameFields_,
                    (EntityLocalNameFields_, ent)) {
    return without_empty_plural_fields(ent);
}
