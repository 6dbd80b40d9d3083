#include <gtest/gtest.h>

#include <cstring>

#include "../../test_values.hpp"
#include "fx/codebase_manager/get_rust_method_pointer.hpp"
#include "layout_types/uids.hpp"

using namespace qel::fx::codebase_manager;
using namespace test_values;

namespace qel::qel_functions::qel_function_662d3ae0bd1435edd3bb_547665765756 {
layout_types::Array_ qel_method_1bedfcade951df96e6d2_547665765756(const layout_types::Array_&,
                                                                  const layout_types::Array_&);
}

namespace {

const Bytes kMethodDefinition = {0xe7, 0xb1, 0x2b, 0x77, 0xc7};
const Bytes kFunctionDefinition = {0x4c, 0x1f, 0x77, 0x11, 0x05};

Bytes uid_bytes(std::string_view text) {
    auto uid = qel::layout_types::SnapshotUID_::new_(text).value();
    return Bytes(uid.bytes.begin(), uid.bytes.end());
}
Bytes snapshot(const Bytes& token, const Bytes& uid) { return cat({{34}, token, uid}); }

Bytes answer(const Bytes& entity) {
    Any0_ v = qel::layout_types::qel_value_from_pointer_no_copy(entity.data());
    Any0_ out = get_rust_method_pointer(v.to_Entity().value());
    auto b = out.to_bytes();
    return Bytes(b.begin(), b.end());
}

Bytes expected_dict(std::uint64_t address, std::uint32_t code) {
    return dict1({str_short("fn_ptr"), u64(address), str_short("method_signature_encoding"), u32(code)});
}

}  // namespace

TEST(GetRustMethodPointer, CompiledMethodsAnswerTheirEntryAndCode) {
    const Bytes uid = uid_bytes("🧊-1bedfcade951df96e6d2-547665765756754367657671");
    const auto address = reinterpret_cast<std::uint64_t>(
        &qel::qel_functions::qel_function_662d3ae0bd1435edd3bb_547665765756::qel_method_1bedfcade951df96e6d2_547665765756);
    const Bytes dict = answer(snapshot(kMethodDefinition, uid));
    ASSERT_EQ(dict.size(), 51u);
    EXPECT_EQ(Bytes(dict.begin(), dict.begin() + 4), (Bytes{36, 49, 17, 6}));
    EXPECT_EQ(dict, expected_dict(address, 0));
    // Only the UID counts, not the token; uppercase digits in the text name the same bytes.
    EXPECT_EQ(answer(snapshot(kFunctionDefinition, uid)), dict);
    EXPECT_EQ(answer(snapshot(kMethodDefinition, uid_bytes("🧊-1BEDFCADE951DF96E6D2-547665765756754367657671"))), dict);
}

TEST(GetRustMethodPointer, EverythingElseIsNil) {
    const Bytes nil_bytes = nil();
    const Bytes uid = uid_bytes("🧊-1bedfcade951df96e6d2-547665765756754367657671");
    const Bytes own_part(uid.begin(), uid.begin() + 10);
    EXPECT_EQ(answer(entity_uid(own_part, kMethodDefinition)), nil_bytes);
    EXPECT_EQ(answer(snapshot(kMethodDefinition, uid_bytes("🧊-1bedfcade951df96e6d2-547665765756754367657672"))), nil_bytes);
    EXPECT_EQ(answer(snapshot(kMethodDefinition, uid_bytes("🧊-1bedfcade951df96e6d3-547665765756754367657671"))), nil_bytes);
    EXPECT_EQ(answer(entity_unidentified(kMethodDefinition)), nil_bytes);
}

// Rows that share an entry point answer it each with its own code; code 0 is an answer too.
TEST(GetRustMethodPointer, SharedEntryPointsKeepTheirRowsCodes) {
    const auto shared = reinterpret_cast<EntryPoint>(std::uintptr_t{0xABCDEF});
    const GeneratedMethodRow table[] = {
        {"🧊-00000000000000000001-547665765756754367657671", 0, shared},
        {"🧊-00000000000000000002-547665765756754367657671", 122, shared},
    };
    auto ask = [&](std::string_view text) {
        const Bytes e = snapshot(kMethodDefinition, uid_bytes(text));
        auto out = get_rust_method_pointer(qel::layout_types::qel_value_from_pointer_no_copy(e.data()).to_Entity().value(), table);
        auto b = out.to_bytes();
        return Bytes(b.begin(), b.end());
    };
    EXPECT_EQ(ask("🧊-00000000000000000001-547665765756754367657671"), expected_dict(0xABCDEF, 0));
    EXPECT_EQ(ask("🧊-00000000000000000002-547665765756754367657671"), expected_dict(0xABCDEF, 122));
    EXPECT_EQ(ask("🧊-00000000000000000003-547665765756754367657671"), nil());
}
