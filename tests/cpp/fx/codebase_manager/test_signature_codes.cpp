#include <gtest/gtest.h>

#include <vector>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/method_signatures_generated.hpp"
#include "fx/codebase_manager/signature_codes.hpp"
#include "layout_types/inline_number.hpp"
#include "various/memory/builders.hpp"

using namespace qel::fx::codebase_manager;
namespace mem = qel::various::memory;
using qel::layout_types::Any0_;

namespace {

qel::layout_types::Array_ signature(const std::vector<Any0_>& params, const Any0_& result) {
    const std::vector<Any0_> pair{qel::layout_types::to_any0(mem::array_from_iter(params)), result};
    return mem::array_from_iter(pair);
}

std::string what_of(const Any0_& error) {
    auto e = error.narrow<qel::layout_types::Error_>();
    EXPECT_TRUE(e.has_value());
    return error.repr();
}

}  // namespace

// Every catalogue code is found under its own signature, so no two codes' kinds are stored as
// the same types; and every compiled method's signature, built the way the function
// specifications store its types, gives the code its row was generated with.
TEST(SignatureCodes, CatalogueAndCompiledMethodsAgree) {
    EXPECT_EQ(runtime_signature_encoding_db().len(), kMethodSignatureCount);
    for (std::uint32_t code = 0; code < kMethodSignatureCount; ++code) {
        auto found = get_or_create_fn_signature_encoding(signature_of_code(code));
        ASSERT_TRUE(found.has_value()) << code;
        EXPECT_EQ(*found, code);
    }
    for (std::size_t i = 0; i < kGeneratedMethodRows.size(); ++i) {
        const GeneratedMethodSpec& spec = kGeneratedMethodSpecs[i];
        std::vector<Any0_> params;
        for (std::uint32_t p = spec.first_parameter; p < spec.first_parameter + spec.parameter_count; ++p)
            params.push_back(kind_type(kGeneratedParameters[p].kind));
        auto found = get_or_create_fn_signature_encoding(signature(params, kind_type(spec.result)));
        ASSERT_TRUE(found.has_value()) << kGeneratedMethodRows[i].uid;
        EXPECT_EQ(*found, kGeneratedMethodRows[i].signature_code) << kGeneratedMethodRows[i].uid;
    }
}

// Unknown signatures are refused and never given a new code: the parameters reordered, an empty
// array.
TEST(SignatureCodes, UnknownSignaturesAreRefused) {
    const SignatureKinds& k = kSignatureKinds[0];  // Array_, Array_ -> Array_
    ASSERT_EQ(k.arity, 2);
    const std::size_t before = runtime_signature_encoding_db().len();

    // A shape whose reversed parameter list the catalogue lacks.
    std::uint32_t code = 0;
    for (; code < kMethodSignatureCount; ++code) {
        const SignatureKinds& s = kSignatureKinds[code];
        if (s.arity != 2 || (s.params[0].form == s.params[1].form && s.params[0].index == s.params[1].index)) continue;
        std::vector<Any0_> reversed{kind_type(s.params[1]), kind_type(s.params[0])};
        auto found = get_or_create_fn_signature_encoding(signature(reversed, kind_type(s.result)));
        if (found) continue;
        EXPECT_NE(what_of(found.error()).find("KeyNotFound"), std::string::npos);
        break;
    }
    EXPECT_LT(code, kMethodSignatureCount) << "every two-parameter shape has its reverse in the catalogue";

    auto empty = get_or_create_fn_signature_encoding(mem::array_from_iter(std::vector<Any0_>{}));
    ASSERT_FALSE(empty.has_value());
    const std::string text = what_of(empty.error());
    EXPECT_NE(text.find("KeyNotFound"), std::string::npos) << text;
    EXPECT_NE(text.find("Signature "), std::string::npos) << text;
    EXPECT_NE(text.find(" not found in encoding database"), std::string::npos) << text;

    EXPECT_EQ(runtime_signature_encoding_db().len(), before);
}
