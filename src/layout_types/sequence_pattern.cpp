// Sequence patterns: matching a text part by part, matching the items of an array, and the text
// forms of sequences and subsequences.
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/element_adapters.hpp"
#include "layout_types/string_patterns.hpp"
#include "qel_functions/types/is_a.hpp"
#include "union_types/type_definitions.hpp"
#include "various/equality.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

namespace {

bool same_bytes(ValueBytes a, ValueBytes b) {
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

bool is_named(const Any0_& type, union_types::NamedType which) {
    return same_bytes(type.to_bytes(), union_types::named_type_bytes(which));
}

std::optional<std::string_view> text_of(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return s->as_str();
    return std::nullopt;
}

[[noreturn]] void internal_type_not_supported(const Any0_& type) {
    panic("not yet implemented: Sequence nibble: not implemented to use internal type '" + type_debug_text(type) +
          "' yet");
}

// ---- Text matching ----------------------------------------------------------------------------

struct TextPart {
    enum class Kind { Literal, Unbounded, Typed } kind;
    std::string_view literal;  // Literal
    Any0_ type{};              // Typed
    std::optional<std::string_view> name;
};

TextPart classify_for_text(const Any0_& part) {
    auto slots = part.narrow<Array_>();
    if (!slots) panic_unwrap_none();
    ArrayIterator it = slots->into_iter();
    auto pattern = it.next();
    auto key = it.next();
    if (!pattern || !key) panic_unwrap_none();
    TextPart p{};
    if (auto literal = text_of(*pattern)) {
        p.kind = TextPart::Kind::Literal;
        p.literal = *literal;
    } else if (pattern->variant() == Any0Variant::UnionType) {
        if (is_named(*pattern, union_types::NamedType::QelString)) p.kind = TextPart::Kind::Unbounded;
        else if (is_named(*pattern, union_types::NamedType::Int)) p.kind = TextPart::Kind::Typed, p.type = *pattern;
        else internal_type_not_supported(*pattern);
    } else if (pattern->variant() == Any0Variant::BoundedBy) {
        p.kind = TextPart::Kind::Typed;
        p.type = *pattern;
    } else if (pattern->to_Type()) {
        internal_type_not_supported(*pattern);
    } else {
        panic("internal error: entered unreachable code: Expected a Type_ or String_");
    }
    if (auto name = text_of(*key)) p.name = *name;
    else if (key->variant() != Any0Variant::Nil) panic("internal error: entered unreachable code");
    return p;
}

}  // namespace

Array_ Sequence_::parts() const {
    auto a = qel_value_from_pointer_no_copy(ptr() + 2).narrow<Array_>();
    if (!a) panic("a sequence pattern holds no array of parts");
    return *a;
}

Array_ Subsequence_::parts() const {
    auto a = qel_value_from_pointer_no_copy(ptr() + 2).narrow<Array_>();
    if (!a) panic("a subsequence pattern holds no array of parts");
    return *a;
}

Nibbled<Dict_> nibble(const Sequence_& pattern, std::string_view text) {
    const Nibbled<Dict_> no_match{std::nullopt, text};
    // The entries are kept until the end: nothing else may be written on the shelf while a dict
    // builder is open there, and a nested matcher writes its parsed values.
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    ArrayIterator parts = pattern.parts().into_iter();
    std::optional<TextPart> current, next;
    if (auto p = parts.next()) current = classify_for_text(*p);
    if (auto p = parts.next()) next = classify_for_text(*p);
    std::size_t pos = 0;
    while (current) {
        const std::string_view remaining = text.substr(pos);
        std::string_view matched;
        switch (current->kind) {
        case TextPart::Kind::Literal:
            if (!remaining.starts_with(current->literal)) return no_match;
            matched = current->literal;
            pos += current->literal.size();
            break;
        case TextPart::Kind::Typed: {
            if (current->type.variant() != Any0Variant::BoundedBy) internal_type_not_supported(current->type);
            auto inner = nibble(*current->type.as<BoundedBy_>(), remaining);
            if (!inner.parsed) return no_match;
            matched = inner.parsed->as_str();
            pos = text.size() - inner.rest.size();
            break;
        }
        case TextPart::Kind::Unbounded: {
            if (!next) panic("Invalid state: for an unbounded type, a local Stopper or the next token must be specified.");
            if (next->kind == TextPart::Kind::Unbounded)
                panic("Invalid state: two successive unbounded types in 'Sequence' String type");
            std::size_t k;
            if (next->kind == TextPart::Kind::Literal) {
                k = remaining.find(next->literal);
                if (k == std::string_view::npos) return no_match;
            } else {
                // A typed stopper: search for it and take what lies before it.
                const FindFirst_ search = FindFirst_::new_(*next->type.to_Type());
                auto found = nibble(search, remaining);
                if (!found.parsed) return no_match;
                k = found.parsed->skipped.size();
            }
            matched = remaining.substr(0, k);
            pos += k;
            break;
        }
        }
        if (current->name) entries.emplace_back(*current->name, matched);
        current = std::move(next);
        next.reset();
        if (auto p = parts.next()) next = classify_for_text(*p);
    }
    mem::DictMut_ dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [name, value] : entries) dict = std::move(dict).insert(name, value);
    return {std::move(dict).freeze(), text.substr(pos)};
}

// ---- Array matching ---------------------------------------------------------------------------

namespace {

struct ArrayPart {
    Any0_ pattern;
    Any0_ key;
    Any0_ transform;
};

ArrayPart read_array_part(const Any0_& part) {
    auto slots = part.narrow<Array_>();
    if (!slots) panic_unwrap_none();
    ArrayIterator it = slots->into_iter();
    auto pattern = it.next();
    auto key = it.next();
    auto transform = it.next();
    if (!pattern || !key || !transform) panic_unwrap_none();
    return {*pattern, *key, *transform};
}

bool item_matches(const Any0_& item, const Any0_& pattern) {
    if (pattern.to_Type()) return qel_functions::types::is_a(item, pattern);
    return various::semantic_equal(item, pattern);
}

std::uint64_t element_count(const Array_& a) {
    // A fixed stride of zero holds no elements, whatever its payload says.
    return a.length();
}

Array_ new_array(const std::vector<Any0_>& items) { return mem::array_from_iter(items); }

}  // namespace

bool is_typed_var_length_pattern(const Array_& pattern) {
    if (element_count(pattern) != 1) return false;
    ArrayIterator it = pattern.into_iter();
    auto only = it.next();
    return only && only->to_Type().has_value();
}

ArrayNibbled nibble_array(const Sequence_& pattern, const Array_& items_array) {
    const ArrayNibbled no_match{std::nullopt, items_array};
    // The mode comes from the second slots alone; only then is every part read whole.
    std::vector<Any0_> raw_parts;
    bool dictionary_mode = false;
    {
        ArrayIterator it = pattern.parts().into_iter();
        while (auto p = it.next()) {
            auto slots = p->narrow<Array_>();
            if (!slots) panic_unwrap_none();
            ArrayIterator s = slots->into_iter();
            auto first = s.next();
            auto second = s.next();
            if (!first || !second) panic_unwrap_none();
            if (text_of(*second)) dictionary_mode = true;
            raw_parts.push_back(*p);
        }
    }
    std::vector<ArrayPart> parts;
    std::optional<std::size_t> ellipsis;
    bool any_array_pattern = false;
    bool two_ellipses = false;
    for (std::size_t i = 0; i < raw_parts.size(); ++i) {
        parts.push_back(read_array_part(raw_parts[i]));
        if (parts[i].pattern.variant() == Any0Variant::Ellipsis) {
            if (ellipsis) two_ellipses = true;
            ellipsis = i;
        }
        if (parts[i].pattern.narrow<Array_>()) any_array_pattern = true;
    }
    if (two_ellipses) return no_match;
    if (ellipsis && any_array_pattern) return no_match;

    std::vector<Any0_> items;
    {
        ArrayIterator it = items_array.into_iter();
        while (auto v = it.next()) items.push_back(*v);
    }
    const std::size_t m = items.size(), n = parts.size();

    // Captures wait for the end, like the text matcher's entries: transforms write values.
    std::vector<std::pair<std::string_view, Any0_>> named;
    std::vector<Any0_> unnamed;
    auto capture = [&](const ArrayPart& part, const Any0_& value) -> bool {
        if (dictionary_mode) {
            auto key = text_of(part.key);
            if (!key) return true;
            auto v = apply_transform_if_present(value, part.transform);
            if (!v) return false;
            named.emplace_back(*key, *v);
            return true;
        }
        auto v = apply_transform_if_present(value, part.transform);
        if (!v) return false;
        unnamed.push_back(*v);
        return true;
    };

    std::size_t pos = 0;
    if (ellipsis) {
        const std::size_t t = *ellipsis;
        if (m + 1 < n) return no_match;
        for (std::size_t i = 0; i < t; ++i) {
            if (!item_matches(items[i], parts[i].pattern)) return no_match;
            if (!capture(parts[i], items[i])) return no_match;
        }
        const std::size_t gap = m + 1 - n;
        const Any0_ run = to_any0(new_array({items.begin() + t, items.begin() + t + gap}));
        if (!capture(parts[t], run)) return no_match;
        for (std::size_t i = t + 1; i < n; ++i) {
            const Any0_& item = items[t + gap + (i - t - 1)];
            if (!item_matches(item, parts[i].pattern)) return no_match;
            if (!capture(parts[i], item)) return no_match;
        }
        pos = m;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const ArrayPart& part = parts[i];
            auto as_array = part.pattern.narrow<Array_>();
            if (as_array && is_typed_var_length_pattern(*as_array)) {
                const Any0_ element_type = *as_array->into_iter().next();
                std::size_t reserve = 0;
                for (std::size_t j = i + 1; j < n; ++j) {
                    auto later = parts[j].pattern.narrow<Array_>();
                    if (!(later && is_typed_var_length_pattern(*later))) ++reserve;
                }
                const std::size_t limit = reserve <= m ? m - reserve : m;
                const std::size_t from = pos;
                while (pos < limit && qel_functions::types::is_a(items[pos], element_type)) ++pos;
                const Any0_ run = to_any0(new_array({items.begin() + from, items.begin() + pos}));
                if (!capture(part, run)) return no_match;
                continue;
            }
            if (pos >= m) return no_match;
            if (!item_matches(items[pos], part.pattern)) return no_match;
            if (!capture(part, items[pos])) return no_match;
            ++pos;
        }
    }
    Any0_ parsed;
    if (dictionary_mode) {
        mem::DictMut_ dict = mem::DictMut(mem::Shelf::Default);
        for (const auto& [key, value] : named) dict = std::move(dict).insert(key, value);
        parsed = to_any0(std::move(dict).freeze());
    } else {
        parsed = to_any0(new_array(unnamed));
    }
    return {parsed, new_array({items.begin() + pos, items.end()})};
}

// ---- Transforms -------------------------------------------------------------------------------

namespace {
std::atomic<TransformHook> g_transform_hook{nullptr};
}

TransformHook install_transform_hook(TransformHook hook) noexcept { return g_transform_hook.exchange(hook); }

std::expected<Any0_, std::string> apply_transform_if_present(const Any0_& value, const Any0_& transform) {
    if (transform.variant() == Any0Variant::Nil) return value;
    TransformHook hook = g_transform_hook.load();
    if (!hook) panic("not yet implemented: calling a transform without the Python interpreter");
    return hook(value, transform);
}

// ---- Text forms -------------------------------------------------------------------------------

namespace {

const std::vector<std::uint8_t>& thereafter_encoding() {
    static const std::vector<std::uint8_t> bytes = [] {
        auto v = SymbolicExpression_::new_variable("thereafter");
        if (!v) panic_unwrap_err(v.error());
        const ValueBytes b = v->to_bytes();
        return std::vector<std::uint8_t>(b.begin(), b.end());
    }();
    return bytes;
}

std::pair<std::string, bool> parts_text(std::string_view opening, const Array_& parts, std::size_t depth,
                                        bool force_multiline) {
    const auto items = sequence_items(parts.into_iter(), thereafter_encoding());
    std::vector<std::string> texts;
    bool any_multiline = false;
    for (const auto& [key, value] : items) {
        auto [value_text, value_multi] = value.pretty_print(depth + 1, false);
        std::string text;
        bool multi = value_multi;
        if (auto named = std::get_if<SequenceNamed>(&key)) {
            auto [key_text, key_multi] = String_::new_(named->name).pretty_print(depth + 1, false);
            multi = multi || key_multi;
            text = key_text + ": " + value_text;
        } else if (std::holds_alternative<SequenceThereafter>(key)) {
            text = "thereafter: " + value_text;
        } else {
            text = std::move(value_text);
        }
        any_multiline = any_multiline || multi;
        texts.push_back(std::move(text));
    }
    if (!force_multiline && !any_multiline) {
        std::string line = std::string(opening) + "[";
        for (std::size_t i = 0; i < texts.size(); ++i) line += (i ? ", " : "") + texts[i];
        line += "]";
        if (line.size() <= 80) return {line, false};
    }
    std::string out = std::string(opening) + "[\n";
    const std::string inner_indent(2 * (depth + 1), ' ');
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ",\n" : "") + inner_indent + texts[i];
    out += "\n" + std::string(2 * depth, ' ') + "]";
    return {out, true};
}

}  // namespace

std::pair<std::string, bool> Sequence_::pretty_print(std::size_t depth, bool force_multiline) const {
    return parts_text("Sequence", parts(), depth, force_multiline);
}

std::pair<std::string, bool> Subsequence_::pretty_print(std::size_t depth, bool force_multiline) const {
    return parts_text("Subsequence", parts(), depth, force_multiline);
}

std::string type_debug_text(const Any0_& type) {
    try {
        return type.repr();
    } catch (const Panic&) {
        // A type without a text form of its own (the reserved patterns) shows its bytes.
        return debug_form(type);
    }
}

}  // namespace qel::layout_types
