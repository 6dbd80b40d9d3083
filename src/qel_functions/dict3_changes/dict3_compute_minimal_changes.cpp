// dict3_compute_minimal_changes: requested inserts, removals and updates of a stored hashed dict
// reduced to the keys that actually change, as "RemoveKey", "UpdateExistingKeyVal" and "Insert"
// entities (removals, then updates, then inserts).
#include <set>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/dict3_changes/dict3_changes.hpp"
#include "union_types/qelop_calls.hpp"
#include "various/equality.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::dict3_changes {

using namespace layout_types;
namespace mem = various::memory;

namespace {

Any0_ change(std::string_view type, const Any0_& key, const std::optional<Any0_>& value) {
    auto entity = mem::EntityMut(type, mem::Shelf::Default).add_field(std::string_view("key"), key);
    if (value) return Any0_::from(std::move(entity).add_field(std::string_view("val"), *value).freeze());
    return Any0_::from(std::move(entity).freeze());
}

Any0_ error_with_what(std::string_view type, const Any0_& key, std::string_view what) {
    return Any0_::from(mem::build_error_without_uid(type, [&](mem::DictMut_ f) {
        return std::move(f).insert(std::string_view("key"), key).insert(std::string_view("what"), what);
    }));
}

}  // namespace

Any0_ compute_minimal_changes(const Dict3_& d, const Dict_& insert, const Array_& remove, const Dict_& update) {
    // Keys are the same key here only when their encodings are equal byte for byte.
    std::set<std::string> seen;
    std::vector<Any0_> remove_keys;
    std::vector<std::pair<Any0_, Any0_>> updates, inserts;
    const auto first_time = [&](const Any0_& key) {
        const ValueBytes b = key.to_bytes();
        return seen.emplace(reinterpret_cast<const char*>(b.data()), b.size()).second;
    };
    const auto duplicate = [&](const Any0_& key) {
        return error_with_what("DuplicateKey", key, "Key appears in multiple operation containers");
    };
    ArrayIterator r = remove.into_iter();
    while (auto key = r.next()) {
        if (!first_time(*key)) return duplicate(*key);
        remove_keys.push_back(*key);
    }
    IteratorItemsDict1 u = update.items();
    while (auto kv = u.next()) {
        if (!first_time(kv->first)) return duplicate(kv->first);
        updates.push_back(*kv);
    }
    IteratorItemsDict1 i = insert.items();
    while (auto kv = i.next()) {
        if (!first_time(kv->first)) return duplicate(kv->first);
        inserts.push_back(*kv);
    }

    std::vector<Any0_> out;
    for (const Any0_& key : remove_keys)
        if (d.get(key)) out.push_back(change("RemoveKey", key, std::nullopt));
    for (const auto& [key, op_value] : updates) {
        const auto op = op_value.to_QelOp();
        if (!op) return error_with_what("InvalidUpdateOperation", key, "Update value must be a QelOp");
        const auto current = d.get(key);
        if (!current) return error_with_what("KeyNotFound", key, "Cannot update non-existent key");
        const auto result = union_types::call1(*op, *current);
        // A failing op mostly answers with an error value rather than beside it; storing that as
        // the key's new value would replace the data with the failure, so both count as failing.
        const bool error_value = result && (result->variant() == Any0Variant::ErrorWithoutUID ||
                                            result->variant() == Any0Variant::ErrorWithUID);
        if (!result || error_value) {
            const std::string text = result ? result->repr() : result.error();
            return Any0_::from(mem::build_error_without_uid("EvaluatingUpdateOperation", [&](mem::DictMut_ f) {
                return std::move(f)
                    .insert(std::string_view("key"), key)
                    .insert(std::string_view("operation"), op_value)
                    .insert(std::string_view("error"), std::string_view(text));
            }));
        }
        if (!various::semantic_equal(*result, *current)) out.push_back(change("UpdateExistingKeyVal", key, *result));
    }
    for (const auto& [key, value] : inserts) {
        const auto current = d.get(key);
        if (!current) out.push_back(change("Insert", key, value));
        else if (!various::semantic_equal(*current, value)) out.push_back(change("UpdateExistingKeyVal", key, value));
    }
    auto array = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& e : out) array = std::move(array).append(e);
    return to_any0(std::move(array).freeze());
}

}  // namespace qel::qel_functions::dict3_changes

QEL_COMPILED_METHOD(dict3_compute_minimal_changes, 9aea1ec1eb992d87ca72, 2335d5c14a34347f0a90, Any0_, (Dict3_, d_original),
                    (Dict_, insert), (Array_, remove), (Dict_, update)) {
    return qel::qel_functions::dict3_changes::compute_minimal_changes(d_original, insert, remove, update);
}
