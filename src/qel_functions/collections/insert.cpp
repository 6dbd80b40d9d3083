#include "qel_functions/collections/insert.hpp"

#include <fmt/format.h>

#include <cstring>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/memory_operations/memory_operations.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/dict3.hpp"
#include "qel_functions/collections/to_dict3.hpp"
#include "qel_functions/dict3_changes/dict3_changes.hpp"
#include "various/equality.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;
namespace mem = various::memory;

namespace {

std::uint64_t read_le(const std::uint8_t* p, unsigned width) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

[[noreturn]] void unreachable() { panic("internal error: entered unreachable code"); }

constexpr const char* kKeysMustBeStrings =
    "💥 in EntityUnidentifiedFields_ | insert({key1: val1, ...}): all keys must be strings";

Dict_ empty_dict() { return mem::DictMut(mem::Shelf::Default).freeze(); }

// Header, the bytes between the input's header and its fields, then the fields dict.
template <class Handle>
Any0_ write_entity(std::uint8_t header, ValueBytes identity, const Dict_& fields) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, identity);
    bc = mem::write_raw(bc, fields.to_bytes());
    mem::finalize_allocation(bc);
    return Any0_::from(Handle::at(reinterpret_cast<const std::uint8_t*>(bc.start)));
}

}  // namespace

Dict_ insert_pair(const Dict_& d, const Any0_& key, const Any0_& value) {
    auto out = mem::DictMut(mem::Shelf::Default);
    bool matched = false;
    IteratorItemsDict1 items = d.items();
    while (auto kv = items.next()) {
        if (various::semantic_equal(kv->first, key)) {
            out = std::move(out).insert(key, value);
            matched = true;
        } else {
            out = std::move(out).insert(kv->first, kv->second);
        }
    }
    if (!matched) out = std::move(out).insert(key, value);
    return std::move(out).freeze();
}

Dict_ insert_dict(const Dict_& d, const Dict_& keys_values) {
    auto out = mem::DictMut(mem::Shelf::Default);
    std::vector<Any0_> replaced;
    IteratorItemsDict1 mine = d.items();
    while (auto kv = mine.next()) {
        if (auto found = keys_values.get(kv->first)) {
            out = std::move(out).insert(kv->first, *found);
            replaced.push_back(kv->first);
        } else {
            out = std::move(out).insert(kv->first, kv->second);
        }
    }
    IteratorItemsDict1 theirs = keys_values.items();
    while (auto kv = theirs.next()) {
        bool seen = false;
        for (const Any0_& k : replaced)
            if (various::semantic_equal(k, kv->first)) {
                seen = true;
                break;
            }
        if (!seen) out = std::move(out).insert(kv->first, kv->second);
    }
    return std::move(out).freeze();
}

Dict3_ insert_into_dict3(const Dict3_& d, const Any0_& key, const Any0_& value) {
    // The planner the dictionary databases use: a present key is set where it stands, a new one
    // appended or the dict rebuilt larger, so the copy ends as the database's region would.
    const dict3_changes::Dict3Plan plan = dict3_changes::plan_insert_or_update(d, key, value);
    auto patch_builder = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& patch : plan.patches) patch_builder = std::move(patch_builder).append(patch);
    const Array_ patches = std::move(patch_builder).freeze();

    const std::uint64_t total = read_le(d.ptr() + 2, 8);
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, ValueBytes(d.ptr(), total));
    const std::vector<std::uint8_t> room = dict3_changes::space_block(plan.growth);
    bc = mem::write_raw(bc, ValueBytes(room));
    mem::finalize_allocation(bc);
    auto* copy = reinterpret_cast<std::uint8_t*>(bc.start);
    auto applied = fx::memory_operations::unsafe_apply_mem_patches(std::span<std::uint8_t>(copy, total + plan.growth),
                                                                   false, patches);
    if (!applied) unreachable();
    return Dict3_::at(copy);
}

Set_ insert_element(const Set_& s, const Any0_& element) {
    if (s.contains(element)) return s;
    auto out = mem::SetMut(mem::Shelf::Default);
    IteratorArray1 it = set_elements(s);
    while (auto e = it.next()) out = std::move(out).insert(*e);
    return std::move(out).insert(element).freeze();
}

Any0_ insert_fields(const Any0_& entity, const Dict_& keys_values) {
    {
        IteratorKeysDict1 keys = keys_values.keys();
        while (auto k = keys.next())
            if (!k->narrow<String_>()) panic(kKeysMustBeStrings);
    }
    const ValueBytes whole = entity.to_bytes();
    const std::uint8_t* p = whole.data();
    const auto with_fields = [&](const Dict_& fields) {
        const ValueBytes f = fields.to_bytes();
        return std::pair{ValueBytes(p + 1, static_cast<std::size_t>(f.data() - p - 1)), fields};
    };
    switch (entity.variant()) {
    case Any0Variant::EntityUnidentified:
        return write_entity<EntityUnidentifiedFields_>(44, whole.subspan(1), insert_dict(empty_dict(), keys_values));
    case Any0Variant::EntityUid:
        return write_entity<EntityUidFields_>(45, whole.subspan(1), insert_dict(empty_dict(), keys_values));
    case Any0Variant::EntityLocalName:
        return write_entity<EntityLocalNameFields_>(46, whole.subspan(1), insert_dict(empty_dict(), keys_values));
    case Any0Variant::EntityUnidentifiedFields: {
        auto [identity, fields] = with_fields(entity.as<EntityUnidentifiedFields_>()->inner_fields_from_uncounted_reference());
        return write_entity<EntityUnidentifiedFields_>(44, identity, insert_dict(fields, keys_values));
    }
    case Any0Variant::EntityUidFields: {
        auto [identity, fields] = with_fields(entity.as<EntityUidFields_>()->inner_fields_from_uncounted_reference());
        return write_entity<EntityUidFields_>(45, identity, insert_dict(fields, keys_values));
    }
    case Any0Variant::EntityLocalNameFields: {
        auto [identity, fields] = with_fields(entity.as<EntityLocalNameFields_>()->inner_fields_from_uncounted_reference());
        return write_entity<EntityLocalNameFields_>(46, identity, insert_dict(fields, keys_values));
    }
    default: panic(fmt::format("💥 insert: not an entity form with a place for fields: {} 💥", debug_form(entity)));
    }
}

}  // namespace qel::qel_functions::collections

namespace {

namespace c = qel::qel_functions::collections;
using namespace qel::layout_types;

Dict_ one_pair(const String_& key, const Any0_& val) {
    return qel::various::memory::DictMut(qel::various::memory::Shelf::Default).insert(to_any0(key), val).freeze();
}

template <class Result, class Entity>
Result fields_into(const Entity& ent, const Dict_& keys_values) {
    return *c::insert_fields(Any0_::from(ent), keys_values).template as<Result>();
}

}  // namespace

// A Dict3 argument matches both of the first two methods; the first keeps the hashed layout.
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 03f70445555a32cb352b, Dict3_, (Dict3_, d), (Any0_, key), (Any0_, value)) {
    return c::insert_into_dict3(d, key, value);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 383765cc16d561619b6c, Dict_, (Dict_, d), (Any0_, key), (Any0_, value)) {
    return c::insert_pair(d, key, value);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, b537febd7c5284c4f5ba, Dict_, (Dict_, d), (Dict_, keys_values)) {
    return c::insert_dict(d, keys_values);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 96815f15b9e34a2fec40, Set_, (Set_, s), (Any0_, element)) {
    return c::insert_element(s, element);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 09a46f8579503f94ccfb, EntityUnidentifiedFields_,
                    (EntityUnidentified_, ent), (String_, key), (Any0_, val)) {
    return fields_into<EntityUnidentifiedFields_>(ent, one_pair(key, val));
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 8bcacdab15177f7f8911, EntityUidFields_, (EntityUid_, ent),
                    (String_, key), (Any0_, val)) {
    return fields_into<EntityUidFields_>(ent, one_pair(key, val));
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 545cb0c6dc93717687a2, EntityLocalNameFields_, (EntityLocalName_, ent),
                    (String_, key), (Any0_, val)) {
    return fields_into<EntityLocalNameFields_>(ent, one_pair(key, val));
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, e9e324502d6638d7ebc8, EntityUnidentifiedFields_,
                    (EntityUnidentifiedFields_, ent), (String_, key), (Any0_, val)) {
    return fields_into<EntityUnidentifiedFields_>(ent, one_pair(key, val));
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, f507f5f0ee1f7d17c647, EntityUidFields_, (EntityUidFields_, ent),
                    (String_, key), (Any0_, val)) {
    return fields_into<EntityUidFields_>(ent, one_pair(key, val));
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, f53b50bfca678854bec7, EntityLocalNameFields_,
                    (EntityLocalNameFields_, ent), (String_, key), (Any0_, val)) {
    return fields_into<EntityLocalNameFields_>(ent, one_pair(key, val));
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, ffde58b51afb7901dc3a, EntityUnidentifiedFields_,
                    (EntityUnidentified_, ent), (Dict_, keys_values)) {
    return fields_into<EntityUnidentifiedFields_>(ent, keys_values);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 801bcc00a63116cfcad6, EntityUidFields_, (EntityUid_, ent),
                    (Dict_, keys_values)) {
    return fields_into<EntityUidFields_>(ent, keys_values);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 9a4faf4ea152b7304816, EntityLocalNameFields_, (EntityLocalName_, ent),
                    (Dict_, keys_values)) {
    return fields_into<EntityLocalNameFields_>(ent, keys_values);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, fde656df82feaeddacde, EntityUnidentifiedFields_,
                    (EntityUnidentifiedFields_, ent), (Dict_, keys_values)) {
    return fields_into<EntityUnidentifiedFields_>(ent, keys_values);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 9104073b7b72213dfcf4, EntityUidFields_, (EntityUidFields_, ent),
                    (Dict_, keys_values)) {
    return fields_into<EntityUidFields_>(ent, keys_values);
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, ce3e98bc50071469d669, EntityLocalNameFields_,
                    (EntityLocalNameFields_, ent), (Dict_, keys_values)) {
    return fields_into<EntityLocalNameFields_>(ent, keys_values);
}
