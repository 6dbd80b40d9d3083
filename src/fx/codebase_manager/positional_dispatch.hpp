#pragma once
// The positional fast path: a call with positional arguments only picks its compiled method from
// a per-thread cache of the function's candidates (parameter types and method ids, copied off the
// shelf) instead of reading the function specification again. It declines whenever it cannot be sure of
// choosing what the full call would: a symbolic argument, a candidate of another arity before
// the one that fits, a parameter required by keyword, a Python method. The cache is emptied when
// the function specification store's revision moves.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

struct PositionalParameter {
    std::vector<std::uint8_t> type;  // the encoded type value
    bool required_by_keyword;
};
struct PositionalCandidate {
    std::vector<PositionalParameter> parameters;
    std::array<std::uint8_t, 28> method;  // the "MethodDefinition" snapshot
};
using PositionalCandidates = std::shared_ptr<const std::vector<PositionalCandidate>>;

// None: declined. Else the method's result or a failure text.
using PositionalCallResult = std::optional<std::expected<layout_types::Any0_, std::string>>;
PositionalCallResult try_call_legacy_positional_handles(const layout_types::QelOpEmptyUID_& op,
                                                        std::span<const layout_types::Any0_> args);

// How many candidate lists this thread has built (for tests: a hit builds none).
std::uint64_t positional_candidate_builds_this_thread() noexcept;

}  // namespace qel::fx::codebase_manager
