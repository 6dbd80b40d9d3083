#pragma once
// What the regular-expression operations share: compiling a pattern text, walking the successive
// matches of a haystack, counting match positions in characters and expanding replacements.
// Patterns are compiled by RE2, whose matching time is linear in the haystack whatever the
// pattern, so a pattern taken from a value cannot make a call run away.
#include <re2/re2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/any0.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::strings {

// The compiled pattern, or none when RE2 refuses it (bad syntax, a construct RE2 does not
// support such as backreferences or lookaround, or a compiled size over its default limit).
std::unique_ptr<re2::RE2> compile_pattern(std::string_view pattern);

// The error value "InvalidRegexPattern" whose one field "pattern" holds the pattern unchanged.
layout_types::Any0_ invalid_pattern_error(std::string_view pattern);

// The successive non-overlapping matches from the start of the text. Each search begins where the
// previous match ended; an empty match right where the previous match ended is passed over (the
// search moves on by one character), so the walk always ends.
class MatchWalk {
public:
    // `groups`: how many capture groups to read besides the whole match.
    MatchWalk(const re2::RE2& re, std::string_view text, int groups);
    // Moves to the next match; false once there is none.
    bool next();
    // Group 0 is the whole match; a group that took no part has a null data pointer.
    const re2::StringPiece& group(int i) const { return groups_[static_cast<std::size_t>(i)]; }
    std::size_t start() const { return static_cast<std::size_t>(groups_[0].data() - text_.data()); }
    std::size_t end() const { return start() + groups_[0].size(); }

private:
    const re2::RE2& re_;
    std::string_view text_;
    std::vector<re2::StringPiece> groups_;
    std::size_t search_from_ = 0;
    std::size_t last_match_end_ = SIZE_MAX;
};

// Character positions of byte offsets visited in ascending order, counted incrementally.
class CharacterCounter {
public:
    explicit CharacterCounter(std::string_view text) : text_(text) {}
    // The characters before `offset`, or -1 when the offset is the end of the text (only an empty
    // match can start there).
    std::int32_t position_of(std::size_t offset);

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::int64_t count_ = 0;
};

// The group key of group i: its name when the pattern names it, else its number in decimal.
std::vector<std::string> group_keys(const re2::RE2& re);

// The group entries of the current match (read with every group), in group order: key to matched
// text, groups that took no part left out.
various::memory::DictMut_ group_entries(various::memory::DictMut_ d, const MatchWalk& match,
                                        const std::vector<std::string>& keys);

// Appends the replacement expanded against the current match: "$$" is a '$'; "$name" takes the
// longest run of ASCII letters, digits and '_' as the reference (digits alone: a group number);
// "${name}" ends at the next '}'; a group that does not exist or took no part expands to nothing;
// a '$' that starts no reference stays as it is.
void expand_replacement(std::string& out, std::string_view replacement, const re2::RE2& re, const MatchWalk& match);

}  // namespace qel::qel_functions::strings
