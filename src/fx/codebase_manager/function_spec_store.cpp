#include "fx/codebase_manager/function_spec_store.hpp"

#include <cstring>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/type_names.hpp"
#include "kit/debug_text.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/uids.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::codebase_manager {

namespace {

namespace mem = various::memory;
using layout_types::Any0_;
using layout_types::Any0Variant;

constexpr std::uint64_t kRoomForAdditions = 4 * 1024 * 1024;

std::atomic<std::uint64_t> g_revision{0};

std::array<std::uint8_t, 5> token_of(std::string_view type_name) {
    auto token = type_store_manager::get_or_generate_encoding(type_name);
    if (!token) panic_unwrap_err(kit::debug_str(token.error()));
    return *token;
}

std::array<std::uint8_t, 28> snapshot_of(std::string_view type_name, std::string_view uid_text) {
    auto uid = layout_types::SnapshotUID_::new_(uid_text);
    if (!uid) panic_unwrap_err(kit::debug_str(uid.error()));
    std::array<std::uint8_t, 28> s;
    s[0] = 34;
    const auto token = token_of(type_name);
    std::memcpy(s.data() + 1, token.data(), 5);
    std::memcpy(s.data() + 6, uid->bytes.data(), 22);
    return s;
}

Any0_ snapshot_value(const std::array<std::uint8_t, 28>& bytes) {
    layout_types::EntitySnapshot_ s;
    std::memcpy(s.bytes.data(), bytes.data(), 28);
    return Any0_::from(s);
}

// How a kind is stored: `Any`, a named union constant, or the layout type of one layout.
Any0_ type_value(KindRef kind) {
    if (kind.form != KindForm::Layout)
        return layout_types::to_any0(union_types::named_type(static_cast<union_types::NamedType>(kind.index)));
    const auto& info = layout_types::kLayouts[kind.index];
    if (info.two_byte)
        return Any0_::from(layout_types::LayoutTypeHeader2Byte_::from_raw(47, 1, info.header0, info.header1));
    return Any0_::from(layout_types::LayoutTypeHeader1Byte_::from_raw(47, 0, info.header0));
}

std::vector<std::uint8_t> bytes_of(const Any0_& v) {
    auto b = v.to_bytes();
    return {b.begin(), b.end()};
}

// One pair per generated function: its key and its methods' specifications in row order.
std::vector<dbms::Pair> generated_specifications() {
    std::vector<dbms::Pair> pairs;
    for (const GeneratedFunction& f : kGeneratedFunctions) {
        mem::ArrayMut_ methods = mem::ArrayMut(mem::Shelf::Default);
        for (std::uint32_t i = f.first_method; i < f.first_method + f.method_count; ++i) {
            const GeneratedMethodSpec& spec = kGeneratedMethodSpecs[i];
            const GeneratedMethodRow& row = kGeneratedMethodRows[i];
            std::vector<Any0_> parameters;
            for (std::uint32_t p = spec.first_parameter; p < spec.first_parameter + spec.parameter_count; ++p) {
                const GeneratedParameter& param = kGeneratedParameters[p];
                parameters.push_back(layout_types::to_any0(mem::DictMut(mem::Shelf::Default)
                                                               .insert(std::string_view("name"), param.name)
                                                               .insert(std::string_view("type"), type_value(param.kind))
                                                               .freeze()));
            }
            const layout_types::Dict_ method =
                mem::DictMut(mem::Shelf::Default)
                    .insert(std::string_view("signature"), layout_types::to_any0(mem::array_from_iter(parameters)))
                    .insert(std::string_view("return_type"), type_value(spec.result))
                    .insert(std::string_view("method"), snapshot_value(snapshot_of("MethodDefinition", row.uid)))
                    .freeze();
            methods = std::move(methods).append(layout_types::to_any0(method));
        }
        const auto key = snapshot_of("FunctionDefinition", f.uid);
        pairs.emplace_back(std::vector<std::uint8_t>(key.begin(), key.end()),
                           bytes_of(layout_types::to_any0(std::move(methods).freeze())));
    }
    return pairs;
}

kit::LazyCell<std::shared_ptr<dbms::DictDatabase>> g_store;

std::string printed_key(const layout_types::EntitySnapshot_& key) {
    type_store_manager::EntityTypeToken token;
    std::memcpy(token.data(), key.bytes.data() + 1, 5);
    auto name = type_store_manager::entity_type_name_text(token);
    layout_types::SnapshotUID_ uid;
    std::memcpy(uid.bytes.data(), key.bytes.data() + 6, 22);
    return "ET." + (name ? *name : name.error()) + "('" + uid.to_string() + "')";
}

}  // namespace

Any0_ kind_type(KindRef kind) { return type_value(kind); }

std::uint64_t function_spec_revision() noexcept { return g_revision.load(std::memory_order_acquire); }

dbms::DictDatabase& function_specification_store() {
    return *g_store.get_or_init([] {
        std::vector<dbms::Pair> initial = generated_specifications();
        std::uint64_t size = 0;
        for (const auto& [k, v] : initial) size += k.size() + v.size();
        auto db = dbms::DictDatabase::in_memory(std::move(initial), size + kRoomForAdditions);
        if (!db) panic("Failed to initialize baked legacy function specification store: " + db.error());
        return *db;
    });
}

std::optional<std::vector<std::uint8_t>> function_spec_bytes(const std::array<std::uint8_t, 28>& key) {
    return function_specification_store().get(key);
}

std::expected<layout_types::Array_, std::string> get_from_function_spec_store(const layout_types::EntitySnapshot_& key) {
    auto stored = function_specification_store().get(key.bytes);
    if (stored) {
        Any0_ value = layout_types::qel_value_from_pointer(stored->data());
        if (auto array = value.narrow<layout_types::Array_>()) return *array;
    }
    return std::unexpected("Key not found in function specification store: " + printed_key(key));
}

void merge_into_function_spec_store(const layout_types::Dict_& other) {
    auto& store = function_specification_store();
    std::vector<dbms::Pair> pairs;
    auto items = layout_types::dict_items(other);
    while (auto item = items.next()) pairs.emplace_back(bytes_of(item->first), bytes_of(item->second));
    if (auto r = store.insert_many(std::move(pairs)); !r) panic("Failed to merge legacy function specifications: " + r.error());
    g_revision.fetch_add(1, std::memory_order_release);
}

void insert_into_function_spec_store(const layout_types::EntitySnapshot_& key, const Any0_& value) {
    auto& store = function_specification_store();
    if (auto r = store.insert(std::vector<std::uint8_t>(key.bytes.begin(), key.bytes.end()), bytes_of(value)); !r)
        panic("Failed to insert a legacy function specification: " + r.error());
    g_revision.fetch_add(1, std::memory_order_release);
}

std::array<std::uint8_t, 28> function_key(const std::array<std::uint8_t, 22>& uid) {
    std::array<std::uint8_t, 28> s;
    s[0] = 34;
    const auto token = token_of("FunctionDefinition");
    std::memcpy(s.data() + 1, token.data(), 5);
    std::memcpy(s.data() + 6, uid.data(), 22);
    return s;
}

}  // namespace qel::fx::codebase_manager
