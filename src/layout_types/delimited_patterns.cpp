// Delimited and line patterns: BoundedBy (the text between two bounds), FindFirst (a search for
// its inner pattern), Masked, EachLineStartsWith, and the accessors and text forms they share.
#include <cstring>
#include <functional>
#include <string>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/pattern_pipe.hpp"
#include "layout_types/string_patterns.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace {

// Leftmost occurrence of `needle` in `haystack` from `from`, in linear time (two-way matching).
std::size_t find_from(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (from > haystack.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    const void* hit = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    if (!hit) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

std::string_view string_in_place(const Any0_& v, const char* what) {
    auto s = v.narrow<String_>();
    if (!s) panic(what);
    return s->as_str();
}

// The byte length of the UTF-8 character that begins with `lead`.
std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

// ---- BoundedBy ---------------------------------------------------------------------------------

std::pair<std::string_view, std::string_view> BoundedBy_::bounds() const {
    auto array = qel_value_from_pointer_no_copy(ptr() + 2).narrow<Array_>();
    if (!array) panic("a bounded pattern holds no array of bounds");
    ArrayIterator it = array->into_iter();
    auto lo = it.next();
    auto hi = it.next();
    if (!lo || !hi || it.next()) panic("a bounded pattern's array does not hold exactly two bounds");
    return {string_in_place(*lo, "a bounded pattern's lower bound is no string"),
            string_in_place(*hi, "a bounded pattern's upper bound is no string")};
}

std::pair<std::string, bool> BoundedBy_::pretty_print(std::size_t, bool) const {
    auto [lo, hi] = bounds();
    return {"BoundedBy[" + String_::new_(lo).pretty_print(0, false).first + ", " +
                String_::new_(hi).pretty_print(0, false).first + "]",
            false};
}

Nibbled<String_> nibble(const BoundedBy_& pattern, std::string_view text) {
    auto [lo, hi] = pattern.bounds();
    // Bounds are not balanced: the first upper bound after the lower one ends the match.
    if (!text.starts_with(lo)) return {std::nullopt, text};
    const std::size_t end = find_from(text, hi, lo.size());
    if (end == std::string_view::npos) return {std::nullopt, text};
    return {String_::new_(text.substr(lo.size(), end - lo.size())), text.substr(end + hi.size())};
}

// ---- FindFirst ---------------------------------------------------------------------------------

Any0_ FindFirst_::inner_value_no_copy() const { return qel_value_from_pointer_no_copy(ptr() + 2); }

std::pair<std::string, bool> FindFirst_::pretty_print(std::size_t, bool) const {
    return {"FindFirst[" + inner_value_no_copy().repr() + "]", false};
}

namespace {

Nibbled<Found> find_bounded(const BoundedBy_& bounded, std::string_view text) {
    auto [lo, hi] = bounded.bounds();
    const std::size_t b = find_from(text, lo, 0);
    const std::size_t e = b == std::string_view::npos ? b : find_from(text, hi, b + lo.size());
    // Nothing found still counts as found: the whole text skipped, nil, nothing left.
    if (e == std::string_view::npos) {
        Any0_ nil{};
        nil.variant_number = static_cast<std::uint8_t>(Any0Variant::Nil);
        nil.handle[0] = 7;
        return {Found{text, nil}, text.substr(text.size())};
    }
    const Any0_ between = to_any0(String_::new_(text.substr(b + lo.size(), e - b - lo.size())));
    return {Found{text.substr(0, b), between}, text.substr(e + hi.size())};
}

bool is_named(const Any0_& type, union_types::NamedType which) {
    const ValueBytes a = type.to_bytes(), b = union_types::named_type_bytes(which);
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

Nibbled<Found> find_sequence(const Sequence_& sequence, std::string_view text) {
    ArrayIterator parts = sequence.parts().into_iter();
    auto first = parts.next();
    if (!first)
        panic("not implemented: FindFirst[Sequence] not implemented for empty sequences. How should it behave? 🤔?");
    auto slots = first->narrow<Array_>();
    if (!slots) panic_unwrap_none();
    auto pattern = slots->into_iter().next();
    if (!pattern) panic_unwrap_none();
    std::string_view literal;
    if (auto s = pattern->narrow<String_>()) {
        literal = s->as_str();
    } else if (pattern->to_Type()) {
        if (is_named(*pattern, union_types::NamedType::QelString))
            panic("not implemented: FindFirst[Sequence] not implemented for unbounded strings. How should it behave? 🤔?");
        if (is_named(*pattern, union_types::NamedType::Int) || pattern->variant() == Any0Variant::BoundedBy)
            panic("not yet implemented: 🧨");
        panic("not yet implemented: Sequence nibble: not implemented to use internal type '" + type_debug_text(*pattern) +
              "' yet");
    } else {
        panic("internal error: entered unreachable code: Expected a Type_ or String_");
    }
    // Each occurrence of the leading literal is tried once, left to right.
    std::size_t p = 0;
    while (p <= text.size()) {
        const std::size_t q = find_from(text, literal, p);
        if (q == std::string_view::npos) break;
        auto attempt = nibble(sequence, text.substr(q));
        if (attempt.parsed) return {Found{text.substr(0, q), to_any0(*attempt.parsed)}, attempt.rest};
        if (q >= text.size()) break;
        p = q + utf8_length(static_cast<unsigned char>(text[q]));
    }
    // No occurrence leads to a match: the protocol's form, no value and the whole text.
    return {std::nullopt, text};
}

}  // namespace

Nibbled<Found> nibble(const FindFirst_& pattern, std::string_view text) {
    const Any0_ inner = pattern.inner_value_no_copy();
    switch (inner.variant()) {
    case Any0Variant::BoundedBy: return find_bounded(*inner.as<BoundedBy_>(), text);
    case Any0Variant::Sequence: return find_sequence(*inner.as<Sequence_>(), text);
    case Any0Variant::AnnotatedType: return find_annotated(*inner.as<AnnotatedType_>(), text);
    default:
        panic("not implemented: FindFirst can only be used with BoundedBy, AnnotatedType, Sequence, but was used with " +
              type_debug_text(inner));
    }
}

// ---- Masked ------------------------------------------------------------------------------------

Any0_ Masked_::inner_type_no_copy() const { return qel_value_from_pointer_no_copy(ptr() + 8); }

Any0_ Masked_::masking_type_no_copy() const {
    const std::uint8_t* inner = ptr() + 8;
    return qel_value_from_pointer_no_copy(inner + size_of_qelvalue_at_ptr(inner));
}

std::pair<std::string, bool> Masked_::pretty_print(std::size_t, bool) const {
    return {"Masked[" + inner_type_no_copy().repr() + ", 'mask': " + masking_type_no_copy().repr() + "]", false};
}

Nibbled<Any0_> nibble(const Masked_& pattern, std::string_view text) {
    switch (pattern.inner_type_no_copy().variant()) {
    case Any0Variant::Sequence: panic("not yet implemented");
    case Any0Variant::Repeated: panic("not yet implemented: Masked[Repeated] not implemented yet");
    default: return {std::nullopt, text};
    }
}

// ---- EachLineStartsWith ------------------------------------------------------------------------

String_ EachLineStartsWith_::prefix() const {
    auto s = qel_value_from_pointer_no_copy(ptr() + 2).narrow<String_>();
    if (!s) panic("a line pattern's prefix is no string");
    return *s;
}

std::pair<std::string, bool> EachLineStartsWith_::pretty_print(std::size_t, bool) const {
    return {"EachLineStartsWith[" + prefix().pretty_print(0, false).first + "]", false};
}

Nibbled<String_> nibble(const EachLineStartsWith_& pattern, std::string_view text) {
    const std::string_view p = pattern.prefix().as_str();
    if (!text.starts_with(p)) return {std::nullopt, text};
    std::string out;
    std::size_t consumed = 0;
    while (consumed < text.size()) {
        const std::size_t nl = text.find('\n', consumed);
        const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(consumed, line_end - consumed);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // An empty line ends the block unless the prefix is empty too; so does a short line.
        if ((line.empty() && !p.empty()) || !line.starts_with(p)) break;
        out.append(line.substr(p.size()));
        out.push_back('\n');
        consumed = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return {String_::new_(out), text.substr(consumed)};
}

}  // namespace qel::layout_types
