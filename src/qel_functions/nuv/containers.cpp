// Container literals: groupings and tuples, arrays, dicts and sets, with unpacking. Members are
// collected first and written by the shelf's builders at the end, since reading a member writes
// values of its own on the shelf. Duplicate dict keys and set elements are resolved while
// reading, by semantic equality.
#include <memory>

#include <boost/unordered/unordered_flat_map.hpp>

#include "layout_types/container_walkers.hpp"
#include "qel_functions/nuv/parser.hpp"
#include "various/equality.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::nuv {

using namespace layout_types;
namespace mem = various::memory;

namespace {

// Finds a member already written that a new one equals. Semantic equality between a string and
// anything but a string (or a lazy value or graph reference, which stay with the others) is false,
// and likewise for integers, so strings and integers are found by their text or value at once
// and compared only with the members of other kinds; a member of any other kind is compared with
// every member, in order. Without this a literal of n keys cost n²/2 comparisons.
class MemberIndex {
public:
    // The index of the first member that equals `v`, by the nil rule: a member written as None is
    // never compared with one written as nil, nor the other way round.
    template <class Members, class KeyOf>
    std::optional<std::size_t> find(const Any0_& v, NilOrigin origin, const Members& members, KeyOf key_of) const {
        auto comparable = [&](std::size_t i) {
            const NilOrigin o = members[i].origin;
            if ((origin == NilOrigin::None && o == NilOrigin::Nil) || (origin == NilOrigin::Nil && o == NilOrigin::None))
                return false;
            return various::semantic_equal(key_of(members[i]), v);
        };
        std::optional<std::size_t> hit;
        switch (class_of(v)) {
        case Class::String:
            if (auto it = strings_.find(text_of(v)); it != strings_.end()) hit = it->second;
            break;
        case Class::Int:
            if (auto it = ints_.find(int_of(v)); it != ints_.end()) hit = it->second;
            break;
        case Class::Other:
            for (std::size_t i = 0; i < members.size(); ++i)
                if (comparable(i)) return i;
            return std::nullopt;
        }
        for (std::size_t i : others_) {
            if (hit && i > *hit) break;
            if (comparable(i)) return i;
        }
        return hit;
    }

    void add(const Any0_& v, std::size_t index) {
        switch (class_of(v)) {
        case Class::String: strings_.emplace(text_of(v), index); break;
        case Class::Int: ints_.emplace(int_of(v), index); break;
        case Class::Other: others_.push_back(index); break;
        }
    }

private:
    enum class Class { String, Int, Other };
    struct I128Hash {
        std::size_t operator()(__int128 x) const noexcept {
            const auto u = static_cast<unsigned __int128>(x);
            return boost::hash_value(static_cast<std::uint64_t>(u)) ^ (boost::hash_value(static_cast<std::uint64_t>(u >> 64)) * 31);
        }
    };

    static Class class_of(const Any0_& v) noexcept {
        switch (kKindOfVariant[v.variant_number]) {
        case Any1Variant::String: return Class::String;
        case Any1Variant::Int: return Class::Int;
        default: return Class::Other;
        }
    }
    static std::string_view text_of(const Any0_& v) { return v.narrow<String_>()->as_str(); }
    static __int128 int_of(const Any0_& v) { return v.to_Int()->to_i128(); }

    boost::unordered_flat_map<std::string_view, std::size_t> strings_;
    boost::unordered_flat_map<__int128, std::size_t, I128Hash> ints_;
    std::vector<std::size_t> others_;
};

Any0_ build_array(const std::vector<Any0_>& elements) {
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& e : elements) b = std::move(b).append(e);
    return to_any0(std::move(b).freeze());
}

void append_elements(std::vector<Any0_>& out, const Array_& array) {
    ArrayIterator it = array.into_iter();
    while (auto e = it.next()) out.push_back(*e);
}

std::vector<Any0_> elements_of_array_or_set(const Any0_& v) {
    std::vector<Any0_> out;
    if (auto a = v.narrow<Array_>()) {
        append_elements(out, *a);
    } else {
        auto it = set_elements(*v.narrow<Set_>());
        while (auto e = it.next()) out.push_back(*e);
    }
    return out;
}

// The dict and set bodies as they are read: members in order of first occurrence.
struct DictBody {
    std::vector<DictEntry> entries;
    MemberIndex index;

    void put(const Any0_& key, NilOrigin origin, const Any0_& value) {
        auto at = index.find(key, origin, entries, [](const DictEntry& e) { return e.key; });
        if (at) {
            entries[*at].value = value;
            return;
        }
        index.add(key, entries.size());
        entries.push_back({key, origin, value});
    }
};

struct SetBody {
    std::vector<SetElement> elements;
    MemberIndex index;

    void put(const Any0_& element, NilOrigin origin) {
        if (index.find(element, origin, elements, [](const SetElement& e) { return e.element; })) return;
        index.add(element, elements.size());
        elements.push_back({element, origin});
    }
};

}  // namespace

Parsed Parser::tuple() {
    ++pos;
    whitespace();
    std::vector<Any0_> items;
    if (at(')')) {
        ++pos;
        return build_array(items);
    }
    auto unpack = [&](std::string_view refusal) -> std::optional<std::string> {
        ++pos;
        auto v = value();
        if (!v) return std::move(v.error());
        auto a = v->narrow<Array_>();
        if (!a) return std::string(refusal);
        append_elements(items, *a);
        return std::nullopt;
    };
    constexpr std::string_view kRefusal = "Nuv tuple unpacking expects an array or tuple";
    if (at('*')) {
        if (auto bad = unpack(kRefusal)) return std::unexpected(std::move(*bad));
        whitespace();
        if (!at(',')) return std::unexpected(std::string("expected comma after unpacking in Nuv tuple"));
    } else {
        auto first = value();
        if (!first) return first;
        whitespace();
        if (at(')')) {
            ++pos;
            return first;  // a grouping, not a tuple
        }
        if (!at(',')) return std::unexpected(std::string("expected comma or closing parenthesis in Nuv grouping"));
        items.push_back(*first);
    }
    // At a comma.
    for (;;) {
        ++pos;
        whitespace();
        if (at('*')) {
            if (auto bad = unpack(kRefusal)) return std::unexpected(std::move(*bad));
        } else if (at(')')) {
            ++pos;
            return build_array(items);
        } else {
            auto v = value();
            if (!v) return v;
            items.push_back(*v);
        }
        whitespace();
        if (at(',')) continue;
        if (at(')')) {
            ++pos;
            return build_array(items);
        }
        return std::unexpected(std::string("expected comma or closing parenthesis in Nuv tuple"));
    }
}

Parsed Parser::square_brackets() {
    ++pos;
    whitespace();
    std::vector<Any0_> items;
    if (at(']')) {
        ++pos;
        return build_array(items);
    }
    for (;;) {
        if (at('*')) {
            ++pos;
            auto v = value();
            if (!v) return v;
            auto a = v->narrow<Array_>();
            if (!a) return std::unexpected(std::string("Nuv sequence unpacking expects an array or tuple"));
            append_elements(items, *a);
        } else {
            auto v = value();
            if (!v) return v;
            items.push_back(*v);
        }
        whitespace();
        if (at(',')) {
            ++pos;
            whitespace();
            if (at(']')) {
                ++pos;
                return build_array(items);
            }
            continue;
        }
        if (at(']')) {
            ++pos;
            return build_array(items);
        }
        return std::unexpected(std::string("expected comma or closing delimiter in Nuv sequence"));
    }
}

Parsed Parser::curly() {
    ++pos;
    whitespace();
    if (at('}')) {
        ++pos;
        return to_any0(mem::DictMut(mem::Shelf::Default).freeze());
    }
    if (starts_with_at("**")) return curly_unpacking_dict();
    if (at('*')) return curly_unpacking_set();
    const std::uint64_t start = pos;
    auto first = value();
    if (!first) return first;
    const NilOrigin origin = nil_origin_at(source, source.size(), start);
    whitespace();
    if (at(':')) {
        ++pos;
        auto v = value();
        if (!v) return v;
        return dict_after_first(*first, origin, *v);
    }
    return set_after_first(*first, origin);
}

Parsed Parser::curly_unpacking_dict() {
    pos += 2;
    auto v = value();
    if (!v) return v;
    auto d = v->narrow<Dict_>();
    if (!d) return std::unexpected(std::string("Nuv dictionary unpacking expects a dictionary"));
    std::vector<DictEntry> entries;
    auto it = dict_items(*d);
    while (auto kv = it.next()) entries.push_back({kv->first, NilOrigin::Neither, kv->second});
    return dict_after_pairs(std::move(entries));
}

Parsed Parser::curly_unpacking_set() {
    ++pos;
    auto v = value();
    if (!v) return v;
    if (!v->narrow<Array_>() && !v->narrow<Set_>())
        return std::unexpected(std::string("Nuv set unpacking expects an array, tuple, or set"));
    std::vector<SetElement> elements;
    for (const Any0_& e : elements_of_array_or_set(*v)) elements.push_back({e, NilOrigin::Neither});
    return set_after_values(std::move(elements));
}

Parsed Parser::dict_after_first(const Any0_& key, NilOrigin origin, const Any0_& value) {
    return dict_after_pairs({DictEntry{key, origin, value}});
}

Parsed Parser::dict_after_pairs(std::vector<DictEntry> initial) {
    // On the heap: this frame is on the stack once per nesting level.
    auto owned = std::make_unique<DictBody>();
    DictBody& body = *owned;
    for (const DictEntry& e : initial) body.put(e.key, e.origin, e.value);
    initial = {};
    constexpr std::string_view kEnd = "expected comma or closing brace in Nuv dictionary";
    for (;;) {
        whitespace();
        if (at('}')) {
            ++pos;
            break;
        }
        if (!at(',')) return std::unexpected(std::string(kEnd));
        ++pos;
        whitespace();
        if (at('}')) {
            ++pos;
            break;
        }
        if (starts_with_at("**")) {
            pos += 2;
            auto v = value();
            if (!v) return v;
            auto d = v->narrow<Dict_>();
            if (!d) return std::unexpected(std::string("Nuv dictionary unpacking expects a dictionary"));
            auto it = dict_items(*d);
            while (auto kv = it.next()) body.put(kv->first, NilOrigin::Neither, kv->second);
            continue;
        }
        const std::uint64_t start = pos;
        auto key = value();
        if (!key) return key;
        const NilOrigin origin = nil_origin_at(source, source.size(), start);
        whitespace();
        if (!at(':')) return std::unexpected(std::string("expected colon in Nuv dictionary"));
        ++pos;
        auto v = value();
        if (!v) return v;
        body.put(*key, origin, *v);
    }
    mem::DictMut_ b = mem::DictMut(mem::Shelf::Default);
    for (const DictEntry& e : body.entries) b = std::move(b).insert(e.key, e.value);
    return to_any0(std::move(b).freeze());
}

Parsed Parser::set_after_first(const Any0_& element, NilOrigin origin) {
    return set_after_values({SetElement{element, origin}});
}

Parsed Parser::set_after_values(std::vector<SetElement> initial) {
    auto owned = std::make_unique<SetBody>();
    SetBody& body = *owned;
    for (const SetElement& e : initial) body.put(e.element, e.origin);
    initial = {};
    constexpr std::string_view kEnd = "expected comma or closing brace in Nuv set";
    for (;;) {
        whitespace();
        if (at('}')) {
            ++pos;
            break;
        }
        if (!at(',')) return std::unexpected(std::string(kEnd));
        ++pos;
        whitespace();
        if (at('}')) {
            ++pos;
            break;
        }
        if (at('*')) {
            ++pos;
            auto v = value();
            if (!v) return v;
            if (!v->narrow<Array_>() && !v->narrow<Set_>())
                return std::unexpected(std::string("Nuv set unpacking expects an array, tuple, or set"));
            for (const Any0_& e : elements_of_array_or_set(*v)) body.put(e, NilOrigin::Neither);
            continue;
        }
        const std::uint64_t start = pos;
        auto e = value();
        if (!e) return e;
        body.put(*e, nil_origin_at(source, source.size(), start));
    }
    mem::SetMut_ b = mem::SetMut(mem::Shelf::Default);
    for (const SetElement& e : body.elements) b = std::move(b).insert(e.element);
    return to_any0(std::move(b).freeze());
}

Parsed Parser::empty_set() {
    pos += 3;
    if (!at('(')) return std::unexpected(std::string("expected opening parenthesis after Nuv set"));
    ++pos;
    whitespace();
    if (!at(')')) return std::unexpected(std::string("expected closing parenthesis after Nuv set"));
    ++pos;
    return to_any0(mem::SetMut(mem::Shelf::Default).freeze());
}

}  // namespace qel::qel_functions::nuv
