// rename_keys: the keys of a dict, or the fields of an entity, renamed by a mapping from old keys
// to new ones. Values and order stay; a key is renamed once (a → b and b → c never makes a → c),
// and new names are not compared with one another, so two keys may end up with the same name.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/entities/entity_heads.hpp"
#include "various/equality.hpp"

using namespace qel::layout_types;
namespace qe = qel::qel_functions::entities;
namespace mem = qel::various::memory;

namespace {

// The value of the first mapping pair whose key equals `key` semantically (an Int8 1 renames an
// Int64 1), else the key itself.
Any0_ new_name(const Dict_& mapping, const Any0_& key) {
    for (auto it = mapping.items(); auto pair = it.next();)
        if (qel::various::semantic_equal(pair->first, key)) return pair->second;
    return key;
}

mem::DictMut_ renamed(mem::DictMut_ out, const Dict_& pairs, const Dict_& mapping, bool names_are_fields) {
    for (auto it = pairs.items(); auto pair = it.next();) {
        const Any0_ name = new_name(mapping, pair->first);
        // Every reader of an entity takes its field names to be strings.
        if (names_are_fields && !name.narrow<String_>())
            qel::panic("rename_keys: the new name of a field must be a string, got " + debug_form(name));
        out = std::move(out).insert(name, pair->second);
    }
    return out;
}

template <class Entity>
Entity renamed_entity(const Entity& ent, const Dict_& mapping) {
    const ValueBytes stored = ent.to_bytes();
    const Dict_ fields = qe::stored_fields(stored);
    return *qe::write_entity(qe::rewritten_head(stored), [&](mem::DictMut_ d) {
                return renamed(std::move(d), fields, mapping, true);
            }).template as<Entity>();
}

}  // namespace

QEL_COMPILED_METHOD(rename_keys, 0ce1b0d8f33acf7aac00, 9c5ca98691aa41d1d17a, Dict_, (Dict_, data_flow_arg), (Dict_, keys)) {
    return std::move(renamed(mem::DictMut(mem::Shelf::Default), data_flow_arg, keys, false)).freeze();
}
QEL_COMPILED_METHOD(rename_keys, 0ce1b0d8f33acf7aac00, dcd998342fb40cc0e3e8, EntityUnidentifiedFields_, (EntityUnidentifiedFields_, ent),
                    (Dict_, keys)) {
    return renamed_entity(ent, keys);
}
QEL_COMPILED_METHOD(rename_keys, 0ce1b0d8f33acf7aac00, 6a67d7b2fd0ea9873ecd, EntityUidFields_, (EntityUidFields_, ent), (Dict_, keys)) {
    return renamed_entity(ent, keys);
}
QEL_COMPILED_METHOD(rename_keys, 0ce1b0d8f33acf7aac00, eb56935447cab03b0b39, EntityLocalNameFields_, (EntityLocalNameFields_, ent),
                    (Dict_, keys)) {
    return renamed_entity(ent, keys);
}
