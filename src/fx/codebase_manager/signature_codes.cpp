#include "fx/codebase_manager/signature_codes.hpp"

#include <fmt/format.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/method_signatures_generated.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::fx::codebase_manager {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;

constexpr std::uint64_t kRoomForAdditions = 1024 * 1024;

std::vector<std::uint8_t> bytes_of(const Any0_& v) {
    auto b = v.to_bytes();
    return {b.begin(), b.end()};
}

// Every catalogue code under its signature, in code order. Two codes whose kinds are stored as
// the same types would share a key; the first (lower) code keeps it.
std::vector<dbms::Pair> catalogue_pairs() {
    std::vector<dbms::Pair> pairs;
    std::unordered_set<std::string> seen;
    for (std::uint32_t code = 0; code < kSignatureKinds.size(); ++code) {
        auto key = bytes_of(layout_types::to_any0(signature_of_code(code)));
        if (!seen.emplace(key.begin(), key.end()).second) continue;
        pairs.emplace_back(std::move(key), bytes_of(layout_types::uint64_value(code)));
    }
    return pairs;
}

kit::LazyCell<std::shared_ptr<dbms::DictDatabase>> g_store;

}  // namespace

layout_types::Array_ signature_of_code(std::uint32_t code) {
    const SignatureKinds& kinds = kSignatureKinds[code];
    std::vector<Any0_> params;
    for (std::uint8_t i = 0; i < kinds.arity; ++i) params.push_back(kind_type(kinds.params[i]));
    const std::vector<Any0_> signature{layout_types::to_any0(mem::array_from_iter(params)), kind_type(kinds.result)};
    return mem::array_from_iter(signature);
}

dbms::DictDatabase& runtime_signature_encoding_db() {
    return *g_store.get_or_init([] {
        std::vector<dbms::Pair> initial = catalogue_pairs();
        std::uint64_t size = 0;
        for (const auto& [k, v] : initial) size += k.size() + v.size();
        auto db = dbms::DictDatabase::in_memory(std::move(initial), size + kRoomForAdditions);
        if (!db) panic("Failed to initialize the signature encoding database: " + db.error());
        return *db;
    });
}

std::expected<std::uint32_t, Any0_> get_or_create_fn_signature_encoding(const layout_types::Array_& signature) {
    const Any0_ key = layout_types::to_any0(signature);
    const auto stored = runtime_signature_encoding_db().get(key.to_bytes());
    if (!stored)
        return std::unexpected(Any0_::from(mem::build_error_without_uid(
            "KeyNotFound", "what", fmt::format("Signature {} not found in encoding database", layout_types::debug_form(key)))));
    const Any0_ value = layout_types::qel_value_from_pointer(stored->data());
    if (auto integer = value.narrow<layout_types::Int_>()) {
        const __int128 v = integer->to_i128();
        if (v >= 0 && v <= static_cast<__int128>(UINT64_MAX)) return static_cast<std::uint32_t>(v);
    }
    return std::unexpected(Any0_::from(
        mem::build_error_without_uid("UnexpectedValueType", "what", "Signature encoding must be an integer")));
}

}  // namespace qel::fx::codebase_manager
