#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fx/memory_operations/memory_operations.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/dict3.hpp"
#include "qel_functions/dict3_changes/dict3_changes.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
using namespace qel::qel_functions::dict3_changes;
namespace mem = qel::various::memory;

namespace {

constexpr std::uint64_t kEmpty = 0xFF, kTomb = 0xFE;

Any0_ text(const std::string& s) { return to_any0(qel::union_types::String_::new_(s)); }

// A Dict3 with four one-byte slots written by hand: the pairs (text key, one-byte value) in
// order, and each slot either a marker or the index of the pair it points at.
struct HandDict {
    std::vector<std::string> keys;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> offsets;  // of each pair from the pair region

    HandDict(std::vector<std::string> ks, const std::vector<int>& slots, unsigned bits = 2) : keys(std::move(ks)) {
        std::vector<std::uint8_t> pairs;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            offsets.push_back(pairs.size());
            pairs.push_back(17);
            pairs.push_back(static_cast<std::uint8_t>(keys[i].size()));
            pairs.insert(pairs.end(), keys[i].begin(), keys[i].end());
            pairs.push_back(79);
            pairs.push_back(static_cast<std::uint8_t>(i));
        }
        bytes = {82, 3, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(keys.size()), 0, 0, 0, 0, 0,
                 static_cast<std::uint8_t>(bits), 1};
        for (int s : slots) bytes.push_back(s < 0 ? static_cast<std::uint8_t>(-s) : static_cast<std::uint8_t>(offsets[s]));
        bytes.insert(bytes.end(), pairs.begin(), pairs.end());
        const std::uint64_t total = bytes.size();
        std::memcpy(bytes.data() + 2, &total, 8);
    }
    Dict3Fields fields() const { return Dict3Fields::of(bytes.data()); }
    std::optional<std::uint64_t> slot_of(const std::string& k) const {
        auto place = locate_key(fields(), text(k));
        if (!place) return std::nullopt;
        return place->slot_offset - 18;
    }
};

int E = -static_cast<int>(kEmpty), T = -static_cast<int>(kTomb);

// Texts whose home slot among four is `home`.
std::vector<std::string> keys_with_home(std::uint64_t home, std::size_t n) {
    std::vector<std::string> out;
    for (int i = 0; out.size() < n; ++i) {
        std::string k = "k" + std::to_string(i);
        if (home_slot(text(k), 4) == home) out.push_back(k);
    }
    return out;
}

std::string panic_text(auto&& f) {
    try {
        f();
    } catch (const qel::Panic& p) {
        return p.what();
    }
    return "no panic";
}

void apply_plan(std::vector<std::uint8_t>& bytes, const Dict3Plan& plan) {
    bytes.resize(bytes.size() + plan.growth);
    auto patches = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& p : plan.patches) patches = std::move(patches).append(p);
    const Array_ array = std::move(patches).freeze();
    ASSERT_TRUE(qel::fx::memory_operations::unsafe_apply_mem_patches(bytes, false, array).has_value());
}

}  // namespace

TEST(Dict3KeyPlace, ProbesPastTombstonesStopsAtEmptySlotsAndWraps) {
    const auto at2 = keys_with_home(2, 2);
    const auto at3 = keys_with_home(3, 2);
    const std::string a = at2[0], b = at2[1], c = at3[0], d = at3[1];
    struct Case {
        const char* what;
        HandDict dict;
        std::string key;
        std::optional<std::uint64_t> slot;
    };
    const Case cases[] = {
        {"at home", HandDict({a}, {E, E, 0, E}), a, 2},
        {"past a tombstone", HandDict({a}, {E, E, T, 0}), a, 3},
        {"an empty slot ends the run", HandDict({a}, {E, E, E, 0}), a, std::nullopt},
        {"past another key", HandDict({b, a}, {E, E, 0, 1}), a, 3},
        {"wrapping from the last slot", HandDict({c, d}, {1, E, E, 0}), d, 0},
        {"a full list without the key", HandDict({c, d, a, b}, {0, 1, 2, 3}), "absent", std::nullopt},
    };
    for (const Case& x : cases) EXPECT_EQ(x.dict.slot_of(x.key), x.slot) << x.what;

    HandDict zero_width({a}, {});
    zero_width.bytes[17] = 0;
    EXPECT_FALSE(locate_key(zero_width.fields(), text(a)));
}

TEST(Dict3KeyPlace, MalformedHeadersPanicWithoutReadingPastTheTotalSize) {
    const std::string a = keys_with_home(2, 1)[0];
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t byte;
        const char* message;
    };
    const Case cases[] = {
        {"total size under the header", 2, 10, "does not cover the 18-byte header"},
        {"too many hash bits", 16, 31, "31 hash bits are more than the 30"},
        {"slots too wide", 17, 9, "slot width of 9 bytes"},
        {"lookup list past the end", 16, 5, "does not fit in the total size"},
        {"a slot past the pair region", 20, 200, "slot 2 points at offset 200, past the end"},
    };
    for (const Case& x : cases) {
        HandDict d({a}, {E, E, 0, E});
        d.bytes[x.at] = x.byte;
        const std::string text_of_panic = panic_text([&] { locate_key(Dict3Fields::of(d.bytes.data()), text(a)); });
        EXPECT_NE(text_of_panic.find(x.message), std::string::npos) << x.what << ": " << text_of_panic;
    }
}

TEST(Dict3RemovalPlan, MovesKeysBackOverTombstonesButNeverBeforeTheirHome) {
    const auto at2 = keys_with_home(2, 2);
    const std::string a = at2[0], b = at2[1], c = keys_with_home(1, 1)[0];
    // Slot 2: a (home 2); 3: tombstone; 0: b (home 2, wrapped); 1: c (home 1).
    HandDict d({a, b, c}, {1, 2, 0, T});
    ASSERT_EQ(d.slot_of(b), 0u);
    ASSERT_EQ(d.slot_of(c), 1u);
    const Any0_ keys[] = {text(a)};
    auto plan = plan_removals(Dict3_::at(d.bytes.data()), keys);
    ASSERT_TRUE(plan.has_value());
    apply_plan(d.bytes, *plan);
    EXPECT_EQ(d.slot_of(a), std::nullopt);
    EXPECT_EQ(d.slot_of(b), 2u);  // back into the hole, over the tombstone
    EXPECT_EQ(d.slot_of(c), 1u);  // at home: the hole at 0 lies before it
    EXPECT_EQ(d.fields().keys, 2u);
}

TEST(Dict3KeyPlace, KeyHashesOfCompactedEncodings) {
    // Stored dicts are shared with other processes: the hash, and so every slot, must not drift.
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {{0x4F, 0x01}, 0x091d0707b5b2abadull},
        {{0x11, 0x03, 'a', 'b', 'c'}, 0x3974b36da27da7a3ull},
        {{0x11, 0x0A, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0xc180f88993856bbcull},
    };
    for (const Case& c : cases) EXPECT_EQ(qel::layout_types::dict3_hash_bytes(c.bytes), c.hash);
}
