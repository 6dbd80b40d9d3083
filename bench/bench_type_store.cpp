// Built-in entity type look-ups, on the hot path of nearly every constructor: the perfect hash
// against a binary search over the sorted names (the hash is what the type store uses), the
// token-to-name direction, and the whole road for a built-in and a bootstrap name.
#include <benchmark/benchmark.h>

#include <vector>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "fx/type_store_manager/type_names.hpp"

namespace tsm = qel::fx::type_store_manager;

namespace {

// Every built-in name in table order, with a miss after every fourth.
std::vector<std::string_view> probe_names() {
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < tsm::kBuiltinEntityTypeCount; ++i) {
        names.push_back(tsm::kBuiltinEntityTypes[i].name);
        if (i % 4 == 0) names.push_back("NoSuchBuiltinTypeName");
    }
    return names;
}

void BM_BuiltinNamePerfectHash(benchmark::State& state) {
    auto names = probe_names();
    for (auto _ : state)
        for (auto n : names) benchmark::DoNotOptimize(tsm::builtin_entity_type_token(n));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_BuiltinNamePerfectHash);

void BM_BuiltinNameBisection(benchmark::State& state) {
    auto names = probe_names();
    for (auto _ : state)
        for (auto n : names) benchmark::DoNotOptimize(tsm::builtin_entity_type_token_by_bisection(n));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_BuiltinNameBisection);

void BM_BuiltinTokenToName(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& row : tsm::kBuiltinEntityTypes) benchmark::DoNotOptimize(tsm::builtin_entity_type_name(row.token));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tsm::kBuiltinEntityTypeCount));
}
BENCHMARK(BM_BuiltinTokenToName);

void BM_GetOrGenerateEncodingBuiltin(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tsm::get_or_generate_encoding("GetEntityTypeEncoding"));
}
BENCHMARK(BM_GetOrGenerateEncodingBuiltin);

void BM_GetOrGenerateEncodingBootstrap(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tsm::get_or_generate_encoding("ShelfAllocator"));
}
BENCHMARK(BM_GetOrGenerateEncodingBootstrap);

void BM_EntityTypeNameTextBuiltin(benchmark::State& state) {
    const tsm::EntityTypeToken event{0xb4, 0xe8, 0x59, 0xda, 0xed};
    for (auto _ : state) benchmark::DoNotOptimize(tsm::entity_type_name_text(event));
}
BENCHMARK(BM_EntityTypeNameTextBuiltin);

}  // namespace
