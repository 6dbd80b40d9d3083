#pragma once
// The Nuv reader: one recursive-descent `Parser` over the bytes of one text that evaluates while
// it reads (arithmetic, comparisons, logic and conditionals call the system's operations as the
// operands arrive), so that a text normally yields one plain value on the calling thread's shelf.
//
// Every production reads from `pos` and returns a value or a failure message (`Parsed`); a failure
// ends the parse unless `value` drops a failed atom and reads the same text again through the
// expression ladder. Panics of the operations called while reading pass through unchanged.
//
// The productions are spread over a file per layer: the source rules and the entry
// (source_rules.cpp), the lexical readers (lexical.cpp), strings and bytes (strings.cpp), the atom
// dispatch (atom.cpp), containers (containers.cpp), the expression ladder (grammar.cpp) and the
// forms whose readers are still to come (pending_forms.cpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::nuv {

using layout_types::Any0_;

// A value, or the failure message that ends the parse.
using Parsed = std::expected<Any0_, std::string>;

// Nested values, groupings, prefixes, powers, "not" and conditionals call themselves; each such
// level counts, and a text deeper than this fails instead of exhausting the thread's stack. The
// printer stops at 1,000 value levels, so every printed text stays well inside.
inline constexpr std::size_t kMaxNuvDepth = 4096;

// How a dict key or set element was written: the keyword None, the keyword nil, or otherwise.
enum class NilOrigin : std::uint8_t { None, Nil, Neither };

// Text read from a literal: a slice of the source when nothing had to be unescaped, else a new text.
struct Text {
    std::string_view slice;
    std::optional<std::string> built;
    std::string_view view() const noexcept { return built ? std::string_view(*built) : slice; }
};
using ParsedText = std::expected<Text, std::string>;

// A member of a dict or set literal while it is read.
struct DictEntry {
    Any0_ key;
    NilOrigin origin;
    Any0_ value;
};
struct SetElement {
    Any0_ element;
    NilOrigin origin;
};

bool is_identifier_byte(unsigned char c) noexcept;
bool is_whitespace_byte(unsigned char c) noexcept;

// `nil_origin_at`: "None" or "nil" standing as a whole word at `pos`, else neither.
NilOrigin nil_origin_at(std::string_view text, std::size_t len, std::size_t pos) noexcept;

class Parser {
public:
    Parser(std::string_view source, bool allow_hash_raw_strings);

    // ---- parser state ----
    // Offsets of every '"', '\'' and '\\' in the source, ascending.
    std::vector<std::uint64_t> string_hazards;
    std::string_view source;
    std::uint64_t pos = 0;
    // Index into `string_hazards` of the first hazard after the last literal read.
    std::uint64_t hazard_cursor = 0;
    bool allow_hash_raw_strings = false;

    // ---- source rules and top-level collection (source_rules.cpp) ----
    // Whether the source holds a zero byte.
    bool has_null_byte() const noexcept;
    // Whether a space or tab stands before the first non-trivia byte on its line.
    bool indented_start() const noexcept;
    // A QelOp chain, a bare QelOp by UID or a Z expression read as the whole text, collected.
    Parsed collect_chain(const layout_types::QelOpChain_& chain);
    Parsed collect_top_level(const Any0_& v);

    // ---- the expression ladder (grammar.cpp) ----
    Parsed value();
    Parsed conditional_expression();
    Parsed or_expression();
    Parsed and_expression();
    Parsed not_expression();
    Parsed type_union_expression();
    Parsed type_intersection_expression();
    Parsed additive_expression();
    Parsed multiplicative_expression();
    Parsed unary_expression();
    Parsed this_expression();
    Parsed value_op_this_suffix(const Any0_& literal);

    // ---- atoms (atom.cpp) ----
    Parsed atom();
    [[gnu::noinline]] Parsed atom_scalar();
    [[gnu::cold, gnu::noinline]] Parsed unsupported_value() const;

    // ---- containers (containers.cpp) ----
    Parsed tuple();
    Parsed square_brackets();
    Parsed curly();
    [[gnu::noinline]] Parsed curly_unpacking_dict();
    [[gnu::noinline]] Parsed curly_unpacking_set();
    Parsed dict_after_first(const Any0_& key, NilOrigin origin, const Any0_& value);
    Parsed dict_after_pairs(std::vector<DictEntry> entries);
    Parsed set_after_first(const Any0_& element, NilOrigin origin);
    Parsed set_after_values(std::vector<SetElement> elements);
    Parsed empty_set();

    // ---- lexical readers (lexical.cpp) ----
    void whitespace() noexcept;
    std::expected<std::string_view, std::string> identifier();
    bool keyword_at(std::string_view keyword) const noexcept;
    bool constructor_call_at(std::string_view name) const noexcept;
    bool starts_with_at(std::string_view prefix) const noexcept;
    std::expected<void, std::string> digit_part(unsigned radix, bool allow_leading_underscore);
    Parsed number();
    Parsed special_float();
    Parsed decimal_value();
    Parsed date_value();
    Parsed time_value();
    Parsed civil_time_value();
    // Name('…'): the quoted argument of a constructor whose name is `name_length` bytes long.
    ParsedText constructor_string(std::size_t name_length);

    // ---- strings and bytes (strings.cpp) ----
    ParsedText string(char quote);
    ParsedText raw_string(std::size_t prefix_length);
    ParsedText hash_raw_string();
    Parsed bytes_literal(std::size_t prefix_length, bool raw, std::string& out);
    Parsed concatenated_bytes(std::size_t prefix_length, bool raw);
    static Any0_ materialize_string(std::string_view text);

    // ---- forms whose readers are still to come (pending_forms.cpp) ----
    Parsed field_qelop(bool plural);
    Parsed qelop_value();
    Parsed z_expression();
    Parsed named_value(std::string_view name);
    Parsed represented_callable(std::string_view name);
    Parsed function_literal();
    Parsed entity_type_encoding();
    Parsed entity_value();
    Parsed relation_type();
    Parsed error_type();
    Parsed fx_value();
    Parsed tx_value();
    Parsed database_value(std::string_view name);
    Parsed data_constructor(std::string_view name);
    Parsed string_constructor();
    Parsed qel_value_hash_constructor();

    // Whether the byte at `pos` exists and equals `c`.
    bool at(char c) const noexcept { return pos < source.size() && source[pos] == c; }
    bool at_end() const noexcept { return pos >= source.size(); }

    // The index of the first hazard at or after `offset`.
    std::size_t first_hazard_at_or_after(std::uint64_t offset) const noexcept;

private:
    // Enters one more nesting level; false when that would pass the bound or the stack's end.
    bool enter_level() noexcept;
    // The failure of a level refused at `pos`.
    [[gnu::cold, gnu::noinline]] Parsed too_deep() const;
    void leave_level() noexcept { --depth_; }
    Parsed nested(Parsed (Parser::*production)());
    // After an atom: whether an operator follows it, so that the ladder must read the text again.
    bool operator_follows() noexcept;
    Parsed unary_minus(const Any0_& operand);

    std::size_t depth_ = 0;
    std::uintptr_t stack_base_ = 0, stack_floor_ = 0, stack_top_ = 0;

    // `value` reads an atom first and, when an operator follows, reads the same text again through
    // the ladder, whose first atom starts where that atom did. The atom's outcome is kept for that
    // one read, so that no text is read twice: without it nested operands would be read 2^depth
    // times. It is dropped by the next atom read, whatever its position.
    struct AtomMemo {
        bool armed = false;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t hazard_cursor = 0;
        Parsed outcome;
    };
    AtomMemo memo_;
};

// The six descriptor bytes of a value-hash kind name ("Int", "PngImage", ...); none for other names.
std::optional<std::array<std::uint8_t, 6>> hash_type(std::string_view name) noexcept;

// A failure message as a production's result. Out of line: a message built in place takes a slot
// in the frame of every production on the nesting path.
[[gnu::cold, gnu::noinline]] Parsed failure(std::string_view message);

// Whether a value is truthy for conditionals, "or", "and", "not" and comparison chains.
std::expected<bool, std::string> truthy(const Any0_& v);

// An integer of any width rewritten as the narrowest of Int32, Int64 and Int128 that holds it;
// any other value unchanged.
Any0_ narrow_integer(const Any0_& v);

// Reads one Nuv text into one value: the failure message, unframed, when the text is refused.
std::expected<Any0_, std::string> read_nuv(std::string_view text, bool allow_hash_raw_strings);

// The operation's reading: a refused text panics with "Failed to parse Nuv in 'parse_nuv': " and
// the message's debug-quoted form. The plain C++ entry for the system's readers of Nuv texts.
Any0_ parse_nuv(std::string_view text, bool allow_hash_raw_strings);

// The same for text from outside the value world (files, peers): bytes that are not UTF-8 are
// refused with a parse failure before anything is read.
Any0_ parse_nuv_bytes(std::string_view bytes, bool allow_hash_raw_strings);

}  // namespace qel::qel_functions::nuv
