#include "fx/runtime/user_code_eval.hpp"

#include <cstring>
#include <mutex>

#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/header_codes.hpp"
#include "various/bytes_to_qel_value.hpp"

namespace qel::fx::runtime {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;

std::mutex g_stores_mutex;
UserCodeStores g_stores;

// The codebase manager's own stores: the function specification store and the method dispatch
// store (its overlay included).
UserCodeStores codebase_stores() {
    return UserCodeStores{
        [](const EntitySnapshotBytes& key) { return codebase_manager::function_spec_bytes(key); },
        [](const EntitySnapshotBytes& method) {
            return codebase_manager::get_from_method_dispatch_store(codebase_manager::MethodID::snapshot(method))
                .has_value();
        }};
}

UserCodeStores current_stores() {
    std::lock_guard lock(g_stores_mutex);
    if (g_stores.function_specification && g_stores.method_registered) return g_stores;
    return codebase_stores();
}

bool is_op(Any0Variant v) { return layout_types::QelOp_::member_of(v).has_value(); }

std::optional<std::size_t> element_count(const layout_types::Array_& array) {
    std::size_t n = 0;
    auto it = array.into_iter();
    while (it.next()) ++n;
    return n;
}

EvalRisk classify_chain_term(const Any0_& term) {
    auto array = term.narrow<layout_types::Array_>();
    if (!array) return EvalRisk::NeedsInterpreter;
    auto it = array->into_iter();
    auto first = it.next();
    if (!first || first->variant() != Any0Variant::Nil) return EvalRisk::NeedsInterpreter;
    auto second = it.next();
    if (!second) return EvalRisk::NeedsInterpreter;
    auto uid_op = second->as<layout_types::QelOpEmptyUID_>();
    if (!uid_op) return EvalRisk::NeedsInterpreter;
    FunctionDefinitionUid uid;
    std::memcpy(uid.data(), uid_op->bytes.data() + 1, uid.size());
    return classify_function_definition_uid(uid);
}

}  // namespace

void install_user_code_stores(UserCodeStores stores) {
    std::lock_guard lock(g_stores_mutex);
    g_stores = std::move(stores);
}

EvalRisk classify_qelop(const Any0_& op) {
    switch (op.variant()) {
    case Any0Variant::QelOpEmptyUID: {
        FunctionDefinitionUid uid;
        std::memcpy(uid.data(), op.as<layout_types::QelOpEmptyUID_>()->bytes.data() + 1, uid.size());
        return classify_function_definition_uid(uid);
    }
    case Any0Variant::QelOpChain: {
        const auto bytes = op.to_bytes();
        if (bytes.size() < 9) return EvalRisk::NeedsInterpreter;
        const std::uint8_t* cursor = bytes.data() + 9;
        const std::uint8_t* end = bytes.data() + bytes.size();
        try {
            while (auto term = layout_types::next_element(cursor, end)) {
                if (classify_chain_term(layout_types::qel_value_from_pointer_no_copy(*term)) == EvalRisk::NeedsInterpreter)
                    return EvalRisk::NeedsInterpreter;
            }
        } catch (const Panic&) {
            return EvalRisk::NeedsInterpreter;  // a chain that cannot be walked proves nothing
        }
        return EvalRisk::CompiledOnly;
    }
    default:
        return EvalRisk::NeedsInterpreter;
    }
}

EvalRisk classify_function_definition_uid(const FunctionDefinitionUid& uid) {
    auto token = type_store_manager::get_or_generate_encoding("FunctionDefinition");
    if (!token) panic("failed to get the entity type encoding of FunctionDefinition: " + token.error());
    EntitySnapshotBytes snapshot{};
    snapshot[0] = static_cast<std::uint8_t>(layout_types::HeaderCode::EntitySnapshot);
    std::memcpy(snapshot.data() + 1, token->data(), 5);
    std::memcpy(snapshot.data() + 6, uid.data(), uid.size());

    const UserCodeStores stores = current_stores();
    if (!stores.function_specification || !stores.method_registered) return EvalRisk::NeedsInterpreter;
    std::optional<std::vector<std::uint8_t>> stored;
    try {
        stored = stores.function_specification(snapshot);
    } catch (const Panic&) {
        return EvalRisk::NeedsInterpreter;
    }
    if (!stored) return EvalRisk::NeedsInterpreter;
    auto value = various::decode_qel_value_layout({stored->data(), stored->size()});
    if (!value) return EvalRisk::NeedsInterpreter;
    auto methods = value->narrow<layout_types::Array_>();
    if (!methods) return EvalRisk::NeedsInterpreter;
    std::size_t seen = 0;
    auto it = methods->into_iter();
    while (auto element = it.next()) {
        ++seen;
        auto dict = element->narrow<layout_types::Dict_>();
        if (!dict) return EvalRisk::NeedsInterpreter;
        std::optional<Any0_> method;
        auto items = layout_types::dict_items(*dict);
        while (auto item = items.next()) {
            auto key = item->first.narrow<layout_types::String_>();
            if (key && key->as_str() == "method") {
                method = item->second;
                break;
            }
        }
        if (!method) return EvalRisk::NeedsInterpreter;
        auto method_snapshot = method->as<layout_types::EntitySnapshot_>();
        if (!method_snapshot) return EvalRisk::NeedsInterpreter;
        EntitySnapshotBytes method_bytes;
        std::memcpy(method_bytes.data(), method_snapshot->bytes.data(), method_bytes.size());
        if (!stores.method_registered(method_bytes)) return EvalRisk::NeedsInterpreter;
    }
    return seen == 0 ? EvalRisk::NeedsInterpreter : EvalRisk::CompiledOnly;
}

EvalRisk classify_actor_dispatch_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return EvalRisk::NeedsInterpreter;
    auto value = various::decode_qel_value_layout({bytes.data(), bytes.size()});
    if (!value) return EvalRisk::NeedsInterpreter;
    if (is_op(value->variant())) return classify_qelop(*value);
    auto dict = value->narrow<layout_types::Dict_>();
    if (!dict) return EvalRisk::NeedsInterpreter;
    auto items = layout_types::dict_items(*dict);
    while (auto item = items.next()) {
        auto key = item->first.narrow<layout_types::Array_>();
        if (!key || element_count(*key) != 2u) return EvalRisk::NeedsInterpreter;
        auto parts = key->into_iter();
        while (auto part = parts.next()) {
            if (is_op(part->variant()) && classify_qelop(*part) == EvalRisk::NeedsInterpreter)
                return EvalRisk::NeedsInterpreter;
        }
        if (!is_op(item->second.variant()) || classify_qelop(item->second) == EvalRisk::NeedsInterpreter)
            return EvalRisk::NeedsInterpreter;
    }
    return EvalRisk::CompiledOnly;
}

}  // namespace qel::fx::runtime
