#pragma once
// String deltas: an array of Retain, Delete and Insert entities that walks a source text once,
// counted in UTF-8 bytes. Every delta operation reads its input through `read_operation`
// (element by element, stopping at the first bad one), keeps it as `DeltaOp`s, and reports a
// failure as the "ValueError" value with "operation_index" and "what".
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::string_deltas {

using layout_types::Any0_;
using layout_types::Array_;
using layout_types::ErrorWithoutUID_;

struct Retain {
    std::uint64_t count;
};
struct Delete {
    std::uint64_t count;
};
struct Insert {
    std::vector<std::uint8_t> data;
};
using DeltaOp = std::variant<Retain, Delete, Insert>;

// A failure before anything is written: the error value is built only when it is returned.
struct DeltaFailure {
    std::uint64_t index;
    std::string what;
};

// The measuring operation words the range failure of "byte_count" with "u64", the others "usize".
enum class CountWording { Usize, U64 };

// One element read and checked; `index` is its position in the input array.
std::expected<DeltaOp, DeltaFailure> read_operation(const Any0_& element, std::uint64_t index,
                                                    CountWording wording = CountWording::Usize);

// Appends under the normalization rule: empty operations are dropped, neighbours of one kind
// merge (an overflowing Retain or Delete sum fails at `index`), nothing is reordered.
std::expected<void, DeltaFailure> push_operation(std::vector<DeltaOp>& ops, DeltaOp op, std::uint64_t index);

// Every element read, then normalized as it goes.
std::expected<std::vector<DeltaOp>, DeltaFailure> parse_and_normalize(const Array_& delta);

// The same rule over a list that is known not to overflow (its sums are bounded by a text).
std::vector<DeltaOp> normalize(std::vector<DeltaOp> ops);

std::uint64_t op_length(const DeltaOp& op) noexcept;

// The "ValueError" value on the calling thread's shelf.
ErrorWithoutUID_ invalid(std::uint64_t index, std::string_view what);
inline Any0_ invalid_value(const DeltaFailure& f) { return Any0_::from(invalid(f.index, f.what)); }

// The written form: an array of entities without identity, each with its one field, counts as
// UInt64 and data in the byte string form that fits.
Array_ build_delta(const std::vector<DeltaOp>& ops);

// The line diff's form: counts as Int64, data short under 256 bytes and long from 256 on.
Array_ build_diff_delta(const std::vector<DeltaOp>& ops);

// The exact size of `ops` written by `build_diff_delta`, computed without writing it.
std::uint64_t encoded_diff_delta_size(const std::vector<DeltaOp>& ops);

// The standard description of the first bad UTF-8 sequence, or none when `bytes` is
// well-formed UTF-8.
std::optional<std::string> utf8_error_text(std::span<const std::uint8_t> bytes);

}  // namespace qel::qel_functions::string_deltas
