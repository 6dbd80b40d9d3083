#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "layout_types/container_walkers.hpp"
#include "layout_types/graph_store.hpp"
#include "various/pending_services.hpp"

namespace qel::layout_types {
namespace {

// A Graph1 value without blocks: header, the count of bytes after the first nine, the hash it
// claims (not checked by the store) and the stop byte.
std::vector<std::uint8_t> empty_graph(std::uint8_t seed) {
    std::vector<std::uint8_t> g{56, 33, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 32; ++i) g.push_back(static_cast<std::uint8_t>(seed + i));
    g.push_back(0);
    return g;
}

Graph1_ handle(const std::vector<std::uint8_t>& bytes) { return *qel_value_from_pointer_no_copy(bytes.data()).as<Graph1_>(); }

Blake3Hash hash_of(const std::vector<std::uint8_t>& bytes) {
    Blake3Hash h;
    std::memcpy(h.data(), bytes.data() + 9, 32);
    return h;
}

std::string fmt_hex(std::uint8_t b) {
    static constexpr char kHex[] = "0123456789abcdef";
    return {kHex[b >> 4], kHex[b & 15]};
}

const std::uint8_t* address(const Graph1_& g) { return Any0_::from(g).to_bytes().data(); }

TEST(GraphStore, AddedGraphsAreCopiedOnceAndFoundFromEveryThread) {
    const auto bytes = empty_graph(100);
    EXPECT_FALSE(load_graph(hash_of(bytes)));
    add_graph_to_store(handle(bytes));
    auto here = load_graph(hash_of(bytes));
    ASSERT_TRUE(here);
    const ValueBytes stored = Any0_::from(*here).to_bytes();
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), bytes.begin(), bytes.end()));
    EXPECT_NE(stored.data(), bytes.data());  // a copy, not the caller's bytes

    // A second add, from another thread, copies nothing: every thread finds the first copy.
    const auto again = bytes;
    const std::uint8_t* there = nullptr;
    std::thread([&] {
        add_graph_to_store(handle(again));
        there = address(*load_graph(hash_of(bytes)));
    }).join();
    EXPECT_EQ(there, stored.data());
    const std::uint8_t* other = nullptr;
    std::thread([&] { other = address(*load_graph(hash_of(bytes))); }).join();
    EXPECT_EQ(other, stored.data());

    // The shared service hands the same stored bytes to equality and the type operations.
    auto loaded = various::load_graph(std::span<const std::uint8_t, 32>(bytes.data() + 9, 32));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->buffer.data(), stored.data());
    EXPECT_EQ(loaded->buffer.size(), bytes.size());

    EXPECT_FALSE(load_graph(hash_of(empty_graph(7))));
}

TEST(GraphStore, ListsTheProcessTable) {
    const auto a = empty_graph(1), b = empty_graph(2);
    add_graph_to_store(handle(a));
    add_graph_to_store(handle(b));
    const Dict_ listing = list_local_process_graph_store();
    const auto key = [](std::uint8_t seed) {
        std::string k = "🗿-";
        for (int i = 0; i < 32; ++i) k += fmt_hex(static_cast<std::uint8_t>(seed + i));
        return k;
    };
    auto at_a = listing.get(std::string_view(key(1))), at_b = listing.get(std::string_view(key(2)));
    ASSERT_TRUE(at_a && at_b);
    ASSERT_TRUE(at_a->as<UInt64_>());
    EXPECT_NE(at_a->repr(), at_b->repr());
    std::uint64_t addr = 0;
    std::memcpy(&addr, at_a->as<UInt64_>()->bytes.data() + 1, 8);
    EXPECT_EQ(addr, reinterpret_cast<std::uintptr_t>(address(*load_graph(hash_of(a)))));
}

}  // namespace
}  // namespace qel::layout_types
