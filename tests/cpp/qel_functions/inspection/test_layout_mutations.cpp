// Mutated hashed dicts and Graph2 values, each read from a buffer of exactly the size it claims:
// the checks answer Nil or an error value and never stop; the description, the repack and the
// copy either work or stop with a reason. Under the sanitizer run a read past a value fails here.
#include <memory>
#include <random>

#include "kit/panic.hpp"
#include "layout_types/header_codes.hpp"
#include "qel_functions/collections/dict_shelf_copies.hpp"
#include "qel_functions/inspection/describe_layout.hpp"
#include "qel_functions/inspection/validate_layout.hpp"
#include "various/memory/allocator.hpp"
#include "validation_test_support.hpp"

using namespace qel::layout_types;
using namespace validation_test;
namespace ins = qel::qel_functions::inspection;
namespace col = qel::qel_functions::collections;

namespace {

using LayoutMutations = Fixture;

Bytes mutate(Bytes b, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits; ++i) {
        const std::size_t at = rng() % b.size();
        switch (rng() % 4) {
        case 0: b[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 2: b[at] = std::array<std::uint8_t, 6>{0, 1, 2, 3, 0xfe, 0xff}[rng() % 6]; break;
        default: b.resize(std::max<std::size_t>(18, b.size() - 1 - rng() % 4)); break;
        }
    }
    return b;
}

// A buffer holding exactly `claimed` bytes (at least `minimum`): the mutated bytes, zeros after.
std::unique_ptr<std::uint8_t[]> exact(const Bytes& b, std::uint64_t claimed, std::uint64_t minimum) {
    const std::uint64_t n = std::max(claimed, minimum);
    auto buf = std::make_unique<std::uint8_t[]>(n);
    std::memcpy(buf.get(), b.data(), std::min<std::uint64_t>(n, b.size()));
    return buf;
}

bool nil_or_error(const Any0_& r) {
    return r.variant() == Any0Variant::Nil || r.variant() == Any0Variant::ErrorWithoutUID;
}

template <class F>
void may_stop(F&& f) {
    try {
        f();
    } catch (const qel::Panic&) {
    }
}

TEST_F(LayoutMutations, HashedDictsNeverReadPastTheirSize) {
    const Bytes seeds[] = {
        hex("520320000000000000000200000000000201ffff00051101614f051101654f06"),
        hex("520329000000000000000200000000000201fe05ff001101614f051101654f06030900000000000000"),
        hex("520334000000000000000300000000000202ffffffff0000ffff0a00ffff1101614f05281102028105110162130700000011016300"),
    };
    std::mt19937 rng(20261218);
    const std::uint64_t frontier = qel::various::memory::get_shelf_allocator_frontier_this_thread();
    for (int round = 0; round < 3000; ++round) {
        const Bytes b = mutate(seeds[round % 3], rng);
        const std::uint64_t claimed = read_le_u64(b.data() + 2);
        if (claimed > 4096) continue;
        auto buf = exact(b, claimed, 18);
        const Dict3_ d = Dict3_::at(buf.get());
        EXPECT_TRUE(nil_or_error(ins::validate_dict3(d))) << round;
        may_stop([&] { ins::describe_dict3(d); });
        may_stop([&] { col::repack_dict3(d); });
        qel::various::memory::set_shelf_allocator_frontier_and_clear_this_thread(frontier);
    }
}

TEST_F(LayoutMutations, Graph2ChecksNeverReadPastTheGraph) {
    const Bytes empty = hex("52031400000000000000000000000000" "0101ffff");
    Bytes g(64, 0);
    g[0] = 83;
    g[1] = 2;
    for (int i = 0; i < 4; ++i) g.insert(g.end(), empty.begin(), empty.end());
    g.insert(g.end(), 6, 0);
    g.push_back(79);
    g.push_back(5);
    g.push_back(0);
    const std::uint64_t fields[] = {g.size(), 150, 84, 104, 124};
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < 6; ++i) g[34 + 6 * f + i] = static_cast<std::uint8_t>(fields[f] >> (8 * i));
    std::mt19937 rng(1218);
    const std::uint64_t frontier = qel::various::memory::get_shelf_allocator_frontier_this_thread();
    for (int round = 0; round < 3000; ++round) {
        const Bytes b = mutate(g, rng);
        if (b.size() < 40) continue;
        const std::uint64_t claimed = read_le_u48(b.data() + 34);
        if (claimed > 4096) continue;
        auto buf = exact(b, claimed, 40);
        const Graph2_ graph = Graph2_::at(buf.get());
        EXPECT_TRUE(nil_or_error(ins::validate_graph2(graph))) << round;
        may_stop([&] { ins::describe_graph2(graph); });
        qel::various::memory::set_shelf_allocator_frontier_and_clear_this_thread(frontier);
    }
}

TEST_F(LayoutMutations, ShortContainersNeverReadPastTheirPayload) {
    const Bytes seeds[] = {hex("280b0203004f0128044f024f03"), hex("60084f054f061101614f07"),
                           hex("240e1101614f05110162280207000100")};
    std::mt19937 rng(181226);
    const std::uint64_t frontier = qel::various::memory::get_shelf_allocator_frontier_this_thread();
    for (int round = 0; round < 3000; ++round) {
        Bytes b = mutate(seeds[round % 3], rng);
        auto buf = exact(b, 2 + std::uint64_t{b[1]}, 2);
        Any0_ r;
        switch (round % 3) {
        case 0: r = ins::validate_array1(Array1_::at(buf.get())); break;
        case 1: r = ins::validate_set1(Set1_::at(buf.get())); break;
        default: r = ins::validate_dict1(Dict1_::at(buf.get())); break;
        }
        EXPECT_TRUE(nil_or_error(r)) << round;
        qel::various::memory::set_shelf_allocator_frontier_and_clear_this_thread(frontier);
    }
}

}  // namespace
