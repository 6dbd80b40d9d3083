// dict3_minimal_changes_to_changes: a list of key-level changes (remove, update, insert) planned
// as one patch list. Each step is planned against a private image of the dictionary on which the
// steps before it have been applied, so that it sees the dictionary as they left it.
#include <fmt/format.h>

#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/memory_operations/memory_operations.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/dict3.hpp"
#include "layout_types/entity_fields.hpp"
#include "qel_functions/collections/compact.hpp"
#include "qel_functions/dict3_changes/dict3_changes.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::dict3_changes {

using namespace layout_types;
namespace mem = various::memory;
using fx::type_store_manager::EntityTypeToken;

namespace {

EntityTypeToken token_of(std::string_view name) {
    auto t = fx::type_store_manager::builtin_entity_type_token(name);
    if (!t) panic(fmt::format("💥 the built-in entity type {} has no token 💥", name));
    return *t;
}

struct KeyValue {
    Any0_ key;
    Any0_ value;
};

// The working image: the dictionary's bytes, grown as the steps need.
class WorkingImage {
public:
    explicit WorkingImage(const Dict3_& d) {
        const Dict3Fields f = Dict3Fields::of(d);
        bytes_.assign(f.p, f.p + f.total);
    }
    Dict3_ dict() const { return Dict3_::at(bytes_.data()); }
    Dict3Fields fields() const { return Dict3Fields::of(bytes_.data()); }

    // The step's patches applied as the memory patch effects apply them, with room for its growth.
    void apply(const Dict3Plan& step) {
        const std::uint64_t needed = fields().total + step.growth;
        if (bytes_.size() < needed) bytes_.resize(needed, 0);
        auto patches = mem::ArrayMut(mem::Shelf::Default);
        for (const Any0_& p : step.patches) patches = std::move(patches).append(p);
        const Array_ patch_array = std::move(patches).freeze();
        auto applied = fx::memory_operations::unsafe_apply_mem_patches(bytes_, false, patch_array);
        if (!applied) panic("internal error: entered unreachable code");
    }
    std::uint64_t key_count() const { return fields().keys; }
    void set_key_count(std::uint64_t n) {
        const auto b = le_bytes(n, 6);
        std::memcpy(bytes_.data() + 10, b.data(), 6);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

void append(Dict3Plan& into, const Dict3Plan& step) {
    into.patches.insert(into.patches.end(), step.patches.begin(), step.patches.end());
    into.growth += step.growth;
}

// An insert of a key the image does not hold, appended at the end: the compacted pair, the first
// empty or deleted slot from the key's home slot, the new total size. Without such a slot, or
// when the new pair's offset cannot be written to a slot, the dictionary is rebuilt instead:
// a slot patch would point at the wrong pair.
Dict3Plan plan_append(const Dict3Fields& d, const Any0_& key, const Any0_& value) {
    const Any0_ k = collections::compact(key);
    const Any0_ v = collections::compact(value);
    const std::uint64_t region = d.total - d.pairs;
    std::optional<std::uint64_t> free_slot;
    if (d.width != 0) {
        const std::uint64_t mask = d.slots - 1;
        for (std::uint64_t tried = 0, i = home_slot(k, d.slots); tried < d.slots; ++tried, i = (i + 1) & mask)
            if (d.slot_is_empty(i) || d.slot_is_tombstone(i)) {
                free_slot = i;
                break;
            }
    }
    if (!free_slot || !d.offset_fits_slot(region)) return plan_rebuild_with_new_pair(d, k, v);
    const ValueBytes kb = k.to_bytes();
    std::vector<std::uint8_t> pair(kb.begin(), kb.end());
    const ValueBytes vb = v.to_bytes();
    pair.insert(pair.end(), vb.begin(), vb.end());
    Dict3Plan plan;
    plan.patches.push_back(mem_write(d.total, pair));
    plan.patches.push_back(mem_write(d.slot_offset(*free_slot), le_bytes(region, d.width)));
    plan.patches.push_back(mem_write(2, le_bytes(d.total + pair.size(), 8)));
    plan.growth = pair.size();
    return plan;
}

}  // namespace

std::expected<Dict3Plan, ErrorWithoutUID_> plan_minimal_changes(const Dict3_& d, const Array_& changes) {
    static const EntityTypeToken kRemove = token_of("RemoveKey");
    static const EntityTypeToken kUpdate = token_of("UpdateExistingKeyVal");
    static const EntityTypeToken kInsert = token_of("Insert");
    std::vector<Any0_> removals;
    std::vector<KeyValue> updates, inserts;
    ArrayIterator it = changes.into_iter();
    while (auto element = it.next()) {
        const auto entity = element->to_Entity();
        if (!entity) panic("All elements in minimal_changes must be entities");
        const EntityType_ type = entity->_entity_type();
        EntityTypeToken token;
        std::memcpy(token.data(), type.bytes.data() + 1, 5);
        const auto fields = entity_fields(*entity);
        const auto field = [&](std::string_view name, std::string_view missing) {
            std::optional<Any0_> v;
            if (fields) v = fields->get(name);
            if (!v) panic(missing);
            return *v;
        };
        if (token == kRemove) {
            removals.push_back(field("key", "RemoveKey entity must have 'key' field"));
        } else if (token == kUpdate) {
            const Any0_ key = field("key", "UpdateExistingKeyVal entity must have 'key' field");
            updates.push_back({key, field("val", "UpdateExistingKeyVal entity must have 'val' field")});
        } else if (token == kInsert) {
            const Any0_ key = field("key", "Insert entity must have 'key' field");
            inserts.push_back({key, field("val", "Insert entity must have 'val' field")});
        } else {
            const Any0_ offending = *element;
            return std::unexpected(mem::build_error_without_uid("InvalidEntityType", [&](mem::DictMut_ f) {
                return std::move(f)
                    .insert(std::string_view("invalid_type"), offending)
                    .insert(std::string_view("what"),
                            std::string_view("Only Insert, UpdateExistingKeyVal, or RemoveKey are allowed in minimal changes"));
            }));
        }
    }

    Dict3Plan plan;
    WorkingImage image(d);
    if (!removals.empty()) {
        auto removed = plan_removals(d, removals);
        if (!removed) return std::unexpected(removed.error());
        image.apply(*removed);
        append(plan, *removed);
    }
    for (const KeyValue& u : updates) {
        // An update of a key the image lacks inserts it; its own patches count it.
        const Dict3Plan step = plan_insert_or_update(image.dict(), u.key, u.value);
        image.apply(step);
        append(plan, step);
    }
    for (const KeyValue& i : inserts) {
        // A key the image already holds (named twice, or present after all) is set in its place
        // rather than appended a second time, where no lookup would reach it.
        const Dict3Fields f = image.fields();
        if (locate_key(f, i.key)) {
            const Dict3Plan step = plan_insert_or_update(image.dict(), i.key, i.value);
            image.apply(step);
            append(plan, step);
            continue;
        }
        const std::uint64_t count = f.keys;
        const Dict3Plan step = plan_append(f, i.key, i.value);
        image.apply(step);
        // A rebuild counted the new pair itself; an append leaves the count to the end.
        image.set_key_count(count + 1);
        append(plan, step);
    }
    if (!removals.empty() || !inserts.empty()) plan.patches.push_back(mem_write(10, le_bytes(image.key_count(), 6)));
    return plan;
}

}  // namespace qel::qel_functions::dict3_changes

QEL_COMPILED_METHOD(dict3_minimal_changes_to_changes, d9721d1a26a9db61c08b, 2ff6c9844be238780c50, Any0_,
                    (Dict3_, d_original), (Array_, minimal_changes)) {
    namespace dc = qel::qel_functions::dict3_changes;
    auto plan = dc::plan_minimal_changes(d_original, minimal_changes);
    if (!plan) return qel::layout_types::Any0_::from(plan.error());
    return qel::layout_types::to_any0(dc::planner_result(*plan));
}
