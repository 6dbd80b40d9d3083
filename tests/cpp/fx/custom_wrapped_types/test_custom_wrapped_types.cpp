#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fx/custom_wrapped_types/custom_wrapped_types.hpp"
#include "union_types/type_definitions.hpp"

namespace cwt = qel::fx::custom_wrapped_types;
namespace ut = qel::union_types;

TEST(CustomWrappedTypes, RegistryLooksUpByExactNameAndEncoding) {
    // First lookups from several threads at once all see the full table.
    std::vector<std::thread> threads;
    std::vector<std::optional<cwt::Encoding>> seen(4);
    for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = cwt::cache_lookup_forward("SvelteComponent"); });
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, (cwt::Encoding{0x80, 0x25, 0x24, 0x38, 0x72}));

    const cwt::Encoding html{0x10, 0x97, 0xbe, 0xad, 0xb7};
    EXPECT_EQ(cwt::cache_lookup_forward("HTML"), html);
    EXPECT_FALSE(cwt::cache_lookup_forward("html"));
    EXPECT_EQ(cwt::cache_lookup_reverse(html), "HTML");
    const cwt::Encoding word{0x02, 0x2c, 0x07, 0xf7, 0xe3}, unknown{1, 2, 3, 4, 5};
    const auto bytes_type = ut::named_type_bytes(ut::NamedType::Bytes);
    EXPECT_EQ(cwt::get_wrapped_type_bytes_for_encoding(word), std::vector<std::uint8_t>(bytes_type.begin(), bytes_type.end()));
    EXPECT_FALSE(cwt::get_wrapped_type_bytes_for_encoding(unknown));
    EXPECT_FALSE(cwt::cache_lookup_reverse(unknown));
    EXPECT_EQ(cwt::encoding_debug_list(html), "[16, 151, 190, 173, 183]");
}
