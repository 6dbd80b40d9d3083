#pragma once
// Shared by the layout checks' tests: bytes from hex, and an answer read back as its error type's
// name and its "what" (or "Nil").
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "fx/type_store_manager/type_names.hpp"
#include "layout_types/any0.hpp"
#include "union_types/type_string.hpp"

namespace validation_test {

using Bytes = std::vector<std::uint8_t>;
namespace tsm = qel::fx::type_store_manager;
using qel::layout_types::Any0_;

inline Bytes hex(std::string_view h) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return b;
}

// "Kind: what", "Kind" for an error without "what", or "Nil".
inline std::string outcome(const Any0_& r) {
    if (r.variant() == qel::layout_types::Any0Variant::Nil) return "Nil";
    auto e = r.as<qel::layout_types::ErrorWithoutUID_>();
    if (!e) return "(neither Nil nor an error)";
    tsm::EntityTypeToken t;
    std::memcpy(t.data(), r.to_bytes().data() + 2, 5);
    std::string kind = tsm::entity_type_name_text(t).value_or("?");
    if (auto w = e->get("what"))
        if (auto s = w->narrow<qel::layout_types::String_>()) return kind + ": " + std::string(s->as_str());
    return kind;
}

// The error types here are not built in: tokens are generated for them.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override { tsm::override_unknown_entity_type_policy_for_testing(tsm::UnknownEntityTypePolicy::Generate); }
    void TearDown() override { tsm::override_unknown_entity_type_policy_for_testing(std::nullopt); }
};

}  // namespace validation_test
