#pragma once
// Pipelines held as values: QelOp chains (header 25), collecting ops (27) and lazy values (28),
// all three a u64 payload length followed by complete values back to back; the ops named by
// snapshot UID (24) and by content hash (85); named (64/1) and derived (64/2) streams. The term
// codec here is the one every reader of chain terms goes through.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/array_iterators.hpp"

namespace qel::layout_types {

// ---- sequences of values behind a header and a u64 length ----------------------------------

// Writes `header`, the payload length and each value's encoding at the shelf's frontier;
// returns the address of the header. Nothing about the values is checked.
const std::uint8_t* write_value_sequence(std::uint8_t header, std::span<const Any0_> values);
QelOpChain_ qelop_chain_new(std::span<const Any0_> terms);
CollectingOp_ collecting_op_new(std::span<const Any0_> elements);
LazyValue_ lazy_value_new(std::span<const Any0_> elements);

// The values of the payload of a header-25/27/28 value at `p`, read in place, in order.
ArrayIterator sequence_iter(const std::uint8_t* p);
std::vector<Any0_> sequence_elements(const std::uint8_t* p);
// Element n; none at or past the end.
std::optional<Any0_> sequence_nth(const std::uint8_t* p, std::uint64_t n);
inline constexpr std::string_view kIndexOutOfBounds = "Index out of bounds for Array2.get(n)";

// ---- chain terms ----------------------------------------------------------------------------

enum class QelOpChainTermKind : std::uint8_t {
    DeferredUid,
    DeferredHash,
    DeferredSimpleQelMethod,
    Lambda,
    SimpleQelMethod,
    Function,
    Symbolic,
};

struct QelOpChainTerm {
    QelOpChainTermKind kind;
    Any0_ op;                     // the bare callable, or the op of a deferred call
    std::optional<Array_> args;   // deferred calls only
    std::optional<Dict_> kwargs;  // deferred calls only

    bool is_deferred() const noexcept { return args.has_value(); }
    // The term of a value; the message naming what is wrong otherwise. An array is tested for
    // its arguments and keyword arguments before its op.
    static std::expected<QelOpChainTerm, std::string> decode(const Any0_& value);
    // A bare callable's own handle, or a new deferred-call array (short or long form by size).
    Any0_ encode() const;
};

// Every term decodes; else "invalid QelOpChain stage {}: {}" for the first that does not.
std::expected<void, std::string> validate_for_pipeline(const QelOpChain_& chain);
// The term at position n; none at or past the end.
std::optional<Any0_> qelop_chain_nth(const QelOpChain_& chain, std::uint64_t n);
std::vector<Any0_> qelop_chain_terms(const QelOpChain_& chain);

// Text forms.
std::pair<std::string, bool> qelop_chain_pretty_print(const QelOpChain_& chain, std::size_t indent, bool force);
std::optional<std::string> stage_repr(const Any0_& term, std::size_t indent);
std::optional<std::string> partial_call_repr(const Any0_& term, std::size_t indent);
std::pair<std::string, bool> qelop_chain_storage_pretty_print(const QelOpChain_& chain, std::size_t indent,
                                                               bool force);

// ---- ops named by UID and by hash -----------------------------------------------------------

std::expected<QelOpEmptyUID_, std::string> qelop_empty_uid_new(std::string_view uid_text);
std::string qelop_empty_uid_uid_text(const QelOpEmptyUID_& op);
std::string qelop_empty_uid_repr(const QelOpEmptyUID_& op);
std::expected<QelOpEmptyHash_, std::string> qelop_empty_hash_new(std::string_view text);
std::string qelop_empty_hash_hex(const QelOpEmptyHash_& op);
std::string qelop_empty_hash_repr(const QelOpEmptyHash_& op);

// ---- lazy values and collecting ops ---------------------------------------------------------

std::pair<std::string, bool> lazy_value_pretty_print(const LazyValue_& lazy, std::size_t indent, bool force);
// The initial value and the chain of a well-formed lazy value; the refusal otherwise.
std::expected<std::pair<Any0_, QelOpChain_>, std::string> lazy_value_parts(const LazyValue_& lazy);
// "collect", or the stages' chain text and " | collect"; a malformed op is refused.
std::expected<std::string, std::string> collecting_op_text(const CollectingOp_& op, std::size_t indent);
// The stages array of a well-formed collecting op; the refusal otherwise.
std::expected<Array_, std::string> collecting_op_stages(const CollectingOp_& op);

// ---- streams --------------------------------------------------------------------------------

std::string stream_named_repr(const StreamNamed_& s);
std::expected<StreamDerived_, std::string> stream_derived_new(const StreamNamed_& root,
                                                              std::span<const Any0_> stages);
// The root and stages of a derived stream; the broken-invariant texts otherwise.
std::expected<StreamNamed_, std::string> stream_derived_root(const StreamDerived_& s);
std::vector<Any0_> stream_derived_stages(const StreamDerived_& s);
QelOpChain_ stream_derived_op_chain(const StreamDerived_& s);
std::pair<std::string, bool> stream_derived_pretty_print(const StreamDerived_& s, std::size_t indent);

// The text forms of all of the above for the text form of any value; none for other layouts.
std::optional<std::pair<std::string, bool>> pipeline_pretty_print(const Any0_& v, std::size_t indent, bool force);

}  // namespace qel::layout_types
