// The layout checks on bytes that no class accepts: every header and bound rule of the hashed
// dict, the pair region's filler blocks, and the contiguous containers' size, bound and filler
// rules.
#include <fmt/format.h>

#include "layout_types/dict3.hpp"
#include "qel_functions/inspection/validate_layout.hpp"
#include "validation_test_support.hpp"

using namespace qel::layout_types;
using namespace validation_test;
namespace ins = qel::qel_functions::inspection;

namespace {

// Two pairs "a": 5 and "e": 6 (both home at slot 2 of four), "e" in slot 3; the parts by name.
std::string dict3(std::string_view total = "20", std::string_view count = "02", std::string_view bits = "02",
                  std::string_view width = "01", std::string_view slots = "ffff0005",
                  std::string_view pairs = "1101614f051101654f06") {
    return fmt::format("5203{}00000000000000{}0000000000{}{}{}{}", total, count, bits, width, slots, pairs);
}

std::string check_dict3(const std::string& h) {
    const Bytes b = hex(h);
    return outcome(ins::validate_dict3(Dict3_::at(b.data())));
}

using ValidationChecks = Fixture;

TEST_F(ValidationChecks, Dict3RulesInOrder) {
    struct Case { std::string bytes; std::string expected; };
    const std::string header_02 = "5202" + dict3().substr(4);
    const Case cases[] = {
        {dict3(), "Nil"},
        {header_02, "InvalidHeaderCode: expected [0x52, 0x03], got [0x52, 0x2]"},
        {dict3("11"), "InvalidSize: 17 bytes is less than minimum header size of 18"},
        {dict3("20", "02", "00"), "InvalidHashBits: 0 (should be 1-30)"},
        {dict3("20", "02", "1f"), "InvalidHashBits: 31 (should be 1-30)"},
        {dict3("20", "02", "02", "00"), "InvalidPointerSize: 0 (should be 1-8)"},
        {dict3("20", "02", "02", "09"), "InvalidPointerSize: 9 (should be 1-8)"},
        {dict3("20", "05"), "InvalidKeyCount: 5 exceeds maximum slots 4"},
        {dict3("20", "04"), "KeyCountMismatch: found 2 valid offsets but num_keys_present is 4"},
        {dict3("20", "02", "02", "08"), "StructureInconsistency: fields would start at byte 50 but total size is only 32"},
        {dict3("20", "02", "02", "01", "ffff000a"), "InvalidOffset: in lookup slot 3: offset 10 exceeds fields size 10"},
        // "e" is the last pair and its value is cut off, or claims more than is left.
        {dict3("1e", "02", "02", "01", "ffff0005", "1101614f05110165"),
         "ValueOutOfBounds: at offset 30 extends beyond dict boundary"},
        {dict3("21", "02", "02", "01", "ffff0005", "1101614f051101650e0000"),
         "ValueSizeExceedsBounds: at offset 30 with size 9 extends beyond dict boundary"},
        // A key at its home with a tombstone before the other: accepted; a needed tombstone too.
        {dict3("20", "02", "02", "01", "fffe0005"), "UnnecessaryTombstone: at slot 1: no key requires it for probe chain"},
        {dict3("20", "02", "02", "01", "05fffe00"), "Nil"},
        {dict3("20", "02", "02", "01", "ff00ff05"), "BrokenProbeChain: key at slot 1 (hash 2) unreachable due to empty slot at 2"},
        // Filler blocks after the pairs.
        {dict3("22", "02", "02", "01", "ffff0005", "1101614f051101654f060202"), "Nil"},
        {dict3("29", "02", "02", "01", "ffff0005", "1101614f051101654f06030900000000000000"), "Nil"},
        {dict3("22", "02", "02", "01", "ffff0005", "1101614f051101654f060201"), "InvalidSpaceBlockSize"},
        {dict3("21", "02", "02", "01", "ffff0005", "1101614f051101654f0602"), "SpaceBlockTruncated"},
        {dict3("23", "02", "02", "01", "ffff0005", "1101614f051101654f06020301"), "CorruptedSpaceBlock: padding bytes should be zero but found non-zero data"},
        {dict3("29", "02", "02", "01", "ffff0005", "1101614f051101654f06030800000000000000"),
         "InvalidSpaceBlockSize: SpaceU64 must be at least 9 bytes (header + size field)"},
        {dict3("20", "01", "02", "01", "ffff00ff"), "OrphanedKeyValuePair: key-value pair in fields not referenced by any lookup entry"},
        // A slot naming no byte where a value starts.
        {dict3("20", "02", "02", "01", "ffff0001"), "ValueOutOfBounds: at offset 23: no value starts there (byte 0x1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(check_dict3(c.bytes), c.expected) << c.bytes;
}

// A third slot that names the middle of a pair (the value 5 of "a", read as a key whose value is
// the key "e") leaves the region with fewer pairs than slots.
TEST_F(ValidationChecks, Dict3SlotIntoAPairIsAFieldsMismatch) {
    const Bytes five = {79, 5};
    const std::uint64_t home = *dict3_key_hash(qel_value_from_pointer_no_copy(five.data())) & 3;
    std::string slots = "ffffffff";
    auto put = [&](std::uint64_t slot, std::string_view v) { slots.replace(slot * 2, 2, v); };
    put(2, "00");
    put(3, "05");
    put(home < 2 ? home : 0, "03");
    const std::string bytes = dict3("20", "03", "02", "01", slots, "1101614f051101654f06");
    EXPECT_EQ(check_dict3(bytes).substr(0, 20), "FieldsLookupMismatch") << bytes;
}

TEST_F(ValidationChecks, ContainerSizeHeaderAndBoundRules) {
    struct Case { Bytes bytes; std::string expected; };
    auto u64_len = [](std::uint8_t code, std::uint64_t len) {
        Bytes b{code};
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(len >> (8 * i)));
        return b;
    };
    const Case cases[] = {
        {u64_len(41, UINT64_MAX), "InvalidSize: 8 bytes is less than minimum size of 9"},
        {u64_len(41, UINT64_MAX - 8), "InvalidSize: 0 bytes is less than minimum size of 9"},
        {u64_len(97, UINT64_MAX), "InvalidSize: 8 bytes is less than minimum size of 9"},
        // A wrong header first for arrays and sets; the size first for Dict2.
        {u64_len(40, UINT64_MAX), "InvalidHeaderCode: expected Array2 header code 0x29, got 0x28"},
        {u64_len(36, UINT64_MAX), "InvalidSize: 8 bytes is less than minimum size of 9 (header + u64 size)"},
        {hex("2900000000000000000000"), "Nil"},
        {hex("2502000000000000000700"), "UnpairedKeyValue: dict has 1 elements (odd number) - keys and values must pair"},
    };
    for (const Case& c : cases) {
        Any0_ r;
        switch (c.bytes[0] == 36 || c.bytes[0] == 37 ? 37 : c.bytes[0] == 97 ? 97 : 41) {
        case 37: r = ins::validate_dict2(Dict2_::at(c.bytes.data())); break;
        case 97: r = ins::validate_set2(Set2_::at(c.bytes.data())); break;
        default: r = ins::validate_array2(Array2_::at(c.bytes.data())); break;
        }
        EXPECT_EQ(outcome(r), c.expected);
    }
}

// The dict checks look at the handle first: a value held inline, or no address at all.
TEST_F(ValidationChecks, DictHandleMustPointAtTheValue) {
    Dict1_ inline_held = Dict1_::at(nullptr);
    inline_held.bytes[0] = 36;
    EXPECT_EQ(outcome(ins::validate_dict1(inline_held)),
              "InvalidWrapperHeader: Dict1 wrapper must use StoredElsewhere header (0xff), got 0x24");
    EXPECT_EQ(outcome(ins::validate_dict2(Dict2_::at(nullptr))),
              "NullPointer: Dict2 wrapper contains null pointer - cannot access actual dict data");
}

TEST_F(ValidationChecks, ShortFormWalkRules) {
    struct Case { std::string bytes; std::string expected; };
    const Case cases[] = {
        {"2800", "Nil"},
        {"2900", "InvalidHeaderCode: expected Array1 header code 0x28, got 0x29"},
        // A filler block between elements is skipped; one running past the payload is out of bounds.
        {"28070203004f014f02", "Nil"},
        {"2803020500", "ElementExceedsBounds: element at offset 0 with size 5 would extend beyond data section (size 3)"},
        {"28044f011105", "ElementExceedsBounds: element at offset 2 with size 7 would extend beyond data section (size 4)"},
        {"2801ee", "InvalidHeaderCode: element at offset 0 begins with 0xee, which is no header code"},
        {"2802020100", "InvalidSpaceBlockSize: space block at offset 0 declares 1 bytes, below its own header"},
        {"60044f054f05", "DuplicateElement: duplicate element found at positions 0 and 1 in set"},
        {"60044f054f06", "Nil"},
        {"24020700", "UnpairedKeyValue: dict has 1 elements (odd number) - keys and values must pair"},
        {"24051101610700", "Nil"},
        {"2406110161010700", "UnpairedKeyValue: dict key before offset 3 is followed by a space block, not by its value"},
    };
    for (const Case& c : cases) {
        std::string h = c.bytes;
        std::erase(h, ' ');
        Bytes b = hex(h);
        Any0_ r;
        if (b[0] == 0x60) r = ins::validate_set1(Set1_::at(b.data()));
        else if (b[0] == 0x24) r = ins::validate_dict1(Dict1_::at(b.data()));
        else r = ins::validate_array1(Array1_::at(b.data()));
        EXPECT_EQ(outcome(r), c.expected) << c.bytes;
    }
}

}  // namespace
