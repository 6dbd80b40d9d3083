// The layout descriptions on values no class accepts (sizes that do not hold the header, the
// lookup list or an item; bad filler lengths; no slot width) and the Graph1 block listing.
#include <fmt/format.h>

#include <memory>

#include "kit/panic.hpp"
#include "layout_types/graph1.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/inspection/describe_layout.hpp"
#include "union_types/type_string.hpp"
#include "validation_test_support.hpp"

using namespace qel::layout_types;
using namespace validation_test;
namespace ins = qel::qel_functions::inspection;

namespace {

using Descriptions = Fixture;

// Described from a buffer of exactly the bytes given: the text form, or the failure's text.
std::string describe(const Bytes& bytes) {
    auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    try {
        return Any0_::from(ins::describe_dict3(Dict3_::at(exact.get()))).repr();
    } catch (const qel::Panic& p) {
        return p.message();
    }
}

Bytes dict3(std::string_view total, std::string_view bits_width, std::string_view rest) {
    return hex(fmt::format("5203{}00000000000000010000000000{}{}", total, bits_width, rest));
}

TEST_F(Descriptions, Dict3ThatDoesNotHoldItsParts) {
    struct Case { Bytes bytes; std::string expected; };
    const Case cases[] = {
        {hex("52031100000000000000000000000000"), "Dict3 of 17 bytes is shorter than its 18-byte header"},
        {dict3("14", "0201", "ffff"), "Dict3 lookup list of 4 bytes runs past its size of 20 bytes"},
        {dict3("1f", "1f01", ""), "Dict3 has 31 hash bits, more than 30"},
        {dict3("1f", "0009", ""), "Dict3 slots of 9 bytes are wider than 8"},
        {dict3("19", "0201", "ffff00ff110561"), "Dict3 item at offset 22 extends beyond its size of 25 bytes"},
        {dict3("18", "0201", "ffffffff0201"), "invalid SpaceU8 block size: 1"},
        {dict3("1f", "0201", "ffffffff030800000000000000"), "invalid SpaceU64 block size: 8"},
        {dict3("18", "0201", "ffffffff0205"), "Dict3 space block at offset 22 extends beyond its size of 24 bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.bytes), c.expected);
    // No slot width: every slot reads as empty.
    const std::string zero_width = describe(dict3("12", "0200", ""));
    EXPECT_NE(zero_width.find("lookup_list=[nil, nil, nil, nil]"), std::string::npos) << zero_width;
}

TEST_F(Descriptions, Graph1BlocksByOffset) {
    const EntityType_ person = *EntityType_::new_("Person");
    const Any0_ values[] = {Any0_::from(EntityUid_::new_with_random_uid(person)),
                            Any0_::from(*EntityLocalName_::new_(person, to_any0(String_::new_("a"))))};
    const Graph1_ g = *new_graph1(values);
    const std::string text = to_any0(ins::describe_graph1_blocks(g)).repr();
    // The node with identity first, at offset 41, with its reference's text; then its edge list,
    // counted from the first block.
    EXPECT_EQ(text.find("{\n  41: {\n    'size': 16,\n    'type': 'EntityNode',\n    'val': (\n      \"GraphRef("), 0u) << text;
    EXPECT_NE(text.find(fmt::format("'Block(graph_addr={}, offset=16, bytes=[101, 3, 0,", reinterpret_cast<std::uintptr_t>(g.ptr()))),
              std::string::npos)
        << text;
}

}  // namespace
