// JSON reading and writing: bytes of text per second for records of strings and numbers and for
// long strings with a few escapes, through both readers and the compact writer.
#include <benchmark/benchmark.h>

#include <string>

#include "qel_functions/json/json_reading.hpp"
#include "qel_functions/json/json_writing.hpp"
#include "various/memory/allocator.hpp"

using namespace qel::various::memory;
namespace json = qel::qel_functions::json;

namespace {

std::string records_text() {
    std::string text = "[";
    for (int i = 0; i < 10'000; ++i) {
        if (i) text += ",\n";
        text += "{\"name\": \"item " + std::to_string(i) + "\", \"count\": " + std::to_string(i * 7) +
                ", \"ratio\": " + std::to_string(i) + ".25, \"tags\": [\"a\", \"b\"], \"seen\": true}";
    }
    return text + "]";
}

std::string long_strings_text() {
    std::string text = "[";
    for (int i = 0; i < 100; ++i) {
        if (i) text += ", ";
        text += "\"" + std::string(10'000, 'x') + "\\n\\t" + std::string(10'000, 'y') + "\"";
    }
    return text + "]";
}

template <class Read>
void read_repeatedly(benchmark::State& state, const std::string& text, Read read) {
    const std::uint64_t saved = get_shelf_allocator_frontier_this_thread();
    for (auto _ : state) {
        auto v = read(text);
        benchmark::DoNotOptimize(v);
        state.PauseTiming();
        set_shelf_allocator_frontier_and_clear_this_thread(saved);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

static void BM_JsonStrictRecords(benchmark::State& state) {
    read_repeatedly(state, records_text(), [](const std::string& t) { return json::parse_json_simd(t); });
}
BENCHMARK(BM_JsonStrictRecords);

static void BM_JsonLenientRecords(benchmark::State& state) {
    read_repeatedly(state, records_text(), [](const std::string& t) { return json::parse_json(t); });
}
BENCHMARK(BM_JsonLenientRecords);

static void BM_JsonStrictLongStrings(benchmark::State& state) {
    read_repeatedly(state, long_strings_text(), [](const std::string& t) { return json::parse_json_simd(t); });
}
BENCHMARK(BM_JsonStrictLongStrings);

static void BM_JsonLenientLongStrings(benchmark::State& state) {
    read_repeatedly(state, long_strings_text(), [](const std::string& t) { return json::parse_json(t); });
}
BENCHMARK(BM_JsonLenientLongStrings);

static void BM_JsonWriteRecords(benchmark::State& state) {
    const std::string text = records_text();
    const auto value = json::parse_json_simd(text);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = json::to_json_text(value);
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_JsonWriteRecords);
