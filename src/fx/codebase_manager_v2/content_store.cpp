#include "fx/codebase_manager_v2/content_store.hpp"

#include <fmt/format.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "fx/dbms/dict3_image.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/panic.hpp"
#include "layout_types/pipeline_values.hpp"
#include "qel_functions/hashing/merkle_hash.hpp"

namespace qel::fx::codebase_manager_v2 {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;

constexpr std::uint64_t kRoom = 2 * 1024 * 1024;

kit::LazyCell<std::shared_ptr<dbms::DictDatabase>> g_store;

dbms::Bytes bytes_of(const Any0_& v) {
    const auto b = v.to_bytes();
    return {b.begin(), b.end()};
}

// Stores the pair unless the key is present. Two threads storing the same new record at once
// may both write it; key and record being equal, the outcome is the same.
std::expected<void, std::string> insert_absent(const Any0_& key, const Any0_& record) {
    dbms::Bytes k = bytes_of(key);
    if (content_store().get(k)) return {};
    return content_store().insert(std::move(k), bytes_of(record));
}

}  // namespace

dbms::DictDatabase& content_store() {
    return *g_store.get_or_init([] {
        auto db = dbms::DictDatabase::in_memory({}, kRoom);
        if (!db) panic("Failed to create the content store: " + db.error());
        return *db;
    });
}

std::expected<layout_types::QelOpEmptyHash_, std::string> insert_function_spec(const layout_types::Entity_& record) {
    const Any0_ value = layout_types::to_any0(record);
    const auto merkle = qel_functions::hashing::merkle_hash_bytes(value);
    std::string text = "\xF0\x9F\x97\xBF-";  // "🗿-"
    for (std::size_t i = 7; i < merkle.size(); ++i) text += fmt::format("{:02x}", merkle[i]);
    auto key = layout_types::qelop_empty_hash_new(text);
    if (!key) panic("a Merkle hash is always a valid hash QelOp");
    if (auto stored = insert_absent(Any0_::from(*key), value); !stored) return std::unexpected(stored.error());
    return *key;
}

std::expected<void, std::string> insert(const layout_types::MerkleHash_& key, const layout_types::Entity_& record) {
    return insert_absent(Any0_::from(key), layout_types::to_any0(record));
}

std::optional<Any0_> get(const Any0_& key) {
    const auto stored = content_store().get(key.to_bytes());
    if (!stored) return std::nullopt;
    return layout_types::qel_value_from_pointer(stored->data());
}

Any0_ snapshot(std::initializer_list<std::string_view> type_names) {
    std::vector<type_store_manager::EntityTypeToken> tokens;
    for (std::string_view name : type_names)
        if (auto token = type_store_manager::get_or_generate_encoding(name)) tokens.push_back(*token);
    std::vector<dbms::Pair> kept;
    for (auto& pair : content_store().snapshot()) {
        const dbms::Bytes& v = pair.second;
        if (v.size() < 6 || v[0] != static_cast<std::uint8_t>(layout_types::HeaderCode::EntityUnidentifiedFields)) continue;
        bool wanted = false;
        for (const auto& token : tokens) wanted = wanted || std::memcmp(v.data() + 1, token.data(), 5) == 0;
        if (wanted) kept.push_back(std::move(pair));
    }
    return dbms::dict3_on_shelf(kept);
}

Any0_ function_spec_snapshot() { return snapshot({"FunctionDefinition"}); }
Any0_ method_implementation_snapshot() {
    return snapshot({"MethodDefinitionPython", "MethodDefinitionRust", "MethodDefinition"});
}
Any0_ coupled_methods_module_snapshot() { return snapshot({"CoupledMethodsModule"}); }

}  // namespace qel::fx::codebase_manager_v2
