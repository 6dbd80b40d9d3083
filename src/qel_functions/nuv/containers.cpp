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
        if (!indexed_) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (comparable(i)) return i;
            return std::nullopt;
        }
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

    // Records the member just appended at `index`; the maps are made once a literal has more
    // members than a plain scan handles as quickly.
    template <class Members, class KeyOf>
    void add(const Members& members, std::size_t index, KeyOf key_of) {
        if (!indexed_) {
            if (members.size() <= kScanned) return;
            indexed_ = true;
            for (std::size_t i = 0; i < members.size(); ++i) index_one(key_of(members[i]), i);
            return;
        }
        index_one(key_of(members[index]), index);
    }

private:
    static constexpr std::size_t kScanned = 8;
    bool indexed_ = false;

    void index_one(const Any0_& v, std::size_t index) {
        switch (class_of(v)) {
        case Class::String: strings_.emplace(text_of(v), index); break;
        case Class::Int: ints_.emplace(int_of(v), index); break;
        case Class::Other: others_.push_back(index); break;
        }
    }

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

// The elements of an unpacked array appended; false when the value is no array.
[[gnu::noinline]] bool append_array(std::vector<Any0_>& out, const Any0_& v) {
    auto a = v.narrow<Array_>();
    if (!a) return false;
    append_elements(out, *a);
    return true;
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
        entries.push_back({key, origin, value});
        index.add(entries, entries.size() - 1, [](const DictEntry& e) { return e.key; });
    }
    // The pairs of an unpacked dict, in order; false when the value is no dict.
    bool put_all(const Any0_& v) {
        auto d = v.narrow<Dict_>();
        if (!d) return false;
        auto it = dict_items(*d);
        while (auto kv = it.next()) put(kv->first, NilOrigin::Neither, kv->second);
        return true;
    }
    Any0_ build() const {
        mem::DictMut_ b = mem::DictMut(mem::Shelf::Default);
        for (const DictEntry& e : entries) b = std::move(b).insert(e.key, e.value);
        return to_any0(std::move(b).freeze());
    }
};

struct SetBody {
    std::vector<SetElement> elements;
    MemberIndex index;

    void put(const Any0_& element, NilOrigin origin) {
        if (index.find(element, origin, elements, [](const SetElement& e) { return e.element; })) return;
        elements.push_back({element, origin});
        index.add(elements, elements.size() - 1, [](const SetElement& e) { return e.element; });
    }
    // The members of an unpacked array or set, in order; false for any other value.
    bool put_all(const Any0_& v) {
        if (!v.narrow<Array_>() && !v.narrow<Set_>()) return false;
        for (const Any0_& e : elements_of_array_or_set(v)) put(e, NilOrigin::Neither);
        return true;
    }
    Any0_ build() const {
        mem::SetMut_ b = mem::SetMut(mem::Shelf::Default);
        for (const SetElement& e : elements) b = std::move(b).insert(e.element);
        return to_any0(std::move(b).freeze());
    }
};

}  // namespace

// The container readers are on the stack once per nesting level: each keeps one result object
// and builds its failures out of line (`failure`), so that its frame stays small.

Parsed Parser::tuple() {
    ++pos;
    whitespace();
    std::vector<Any0_> items;
    if (at(')')) {
        ++pos;
        return build_array(items);
    }
    constexpr std::string_view kRefusal = "Nuv tuple unpacking expects an array or tuple";
    Parsed v;
    if (at('*')) {
        ++pos;
        v = value();
        if (!v) return v;
        if (!append_array(items, *v)) return failure(kRefusal);
        whitespace();
        if (!at(',')) return failure("expected comma after unpacking in Nuv tuple");
    } else {
        v = value();
        if (!v) return v;
        whitespace();
        if (at(')')) {
            ++pos;
            return v;  // a grouping, not a tuple
        }
        if (!at(',')) return failure("expected comma or closing parenthesis in Nuv grouping");
        items.push_back(*v);
    }
    // At a comma.
    for (;;) {
        ++pos;
        whitespace();
        if (at(')')) {
            ++pos;
            return build_array(items);
        }
        const bool unpacking = at('*');
        if (unpacking) ++pos;
        v = value();
        if (!v) return v;
        if (!unpacking) items.push_back(*v);
        else if (!append_array(items, *v)) return failure(kRefusal);
        whitespace();
        if (at(',')) continue;
        if (at(')')) {
            ++pos;
            return build_array(items);
        }
        return failure("expected comma or closing parenthesis in Nuv tuple");
    }
}

Parsed Parser::square_brackets() {
    ++pos;
    whitespace();
    std::vector<Any0_> items;
    Parsed v;
    if (!at(']')) {
        for (;;) {
            const bool unpacking = at('*');
            if (unpacking) ++pos;
            v = value();
            if (!v) return v;
            if (!unpacking) items.push_back(*v);
            else if (!append_array(items, *v)) return failure("Nuv sequence unpacking expects an array or tuple");
            whitespace();
            if (at(',')) {
                ++pos;
                whitespace();
                if (at(']')) break;  // a trailing comma
                continue;
            }
            if (at(']')) break;
            return failure("expected comma or closing delimiter in Nuv sequence");
        }
    }
    ++pos;
    return value_op_this_suffix(build_array(items));
}

Parsed Parser::curly() {
    ++pos;
    whitespace();
    if (at('}')) {
        ++pos;
        return value_op_this_suffix(to_any0(mem::DictMut(mem::Shelf::Default).freeze()));
    }
    if (starts_with_at("**")) return curly_unpacking_dict();
    if (at('*')) return curly_unpacking_set();
    const std::uint64_t start = pos;
    Parsed v = value();
    if (!v) return v;
    const Any0_ key = *v;
    const NilOrigin origin = nil_origin_at(source, source.size(), start);
    whitespace();
    if (!at(':')) return set_after_first(key, origin);
    ++pos;
    v = value();
    if (!v) return v;
    return dict_after_first(key, origin, *v);
}

Parsed Parser::curly_unpacking_dict() {
    pos += 2;
    auto v = value();
    if (!v) return v;
    auto d = v->narrow<Dict_>();
    if (!d) return failure("Nuv dictionary unpacking expects a dictionary");
    std::vector<DictEntry> entries;
    auto it = dict_items(*d);
    while (auto kv = it.next()) entries.push_back({kv->first, NilOrigin::Neither, kv->second});
    return dict_after_pairs(std::move(entries));
}

Parsed Parser::curly_unpacking_set() {
    ++pos;
    auto v = value();
    if (!v) return v;
    if (!v->narrow<Array_>() && !v->narrow<Set_>()) return failure("Nuv set unpacking expects an array, tuple, or set");
    std::vector<SetElement> elements;
    for (const Any0_& e : elements_of_array_or_set(*v)) elements.push_back({e, NilOrigin::Neither});
    return set_after_values(std::move(elements));
}

Parsed Parser::dict_after_first(const Any0_& key, NilOrigin origin, const Any0_& value) {
    return dict_after_pairs({DictEntry{key, origin, value}});
}

Parsed Parser::dict_after_pairs(std::vector<DictEntry> initial) {
    // On the heap: this frame is on the stack once per nesting level.
    auto body = std::make_unique<DictBody>();
    for (const DictEntry& e : initial) body->put(e.key, e.origin, e.value);
    initial = {};
    Parsed v;
    for (;;) {
        whitespace();
        if (at('}')) break;
        if (!at(',')) return failure("expected comma or closing brace in Nuv dictionary");
        ++pos;
        whitespace();
        if (at('}')) break;
        if (starts_with_at("**")) {
            pos += 2;
            v = value();
            if (!v) return v;
            if (!body->put_all(*v)) return failure("Nuv dictionary unpacking expects a dictionary");
            continue;
        }
        const std::uint64_t start = pos;
        v = value();
        if (!v) return v;
        const Any0_ key = *v;
        const NilOrigin origin = nil_origin_at(source, source.size(), start);
        whitespace();
        if (!at(':')) return failure("expected colon in Nuv dictionary");
        ++pos;
        v = value();
        if (!v) return v;
        body->put(key, origin, *v);
    }
    ++pos;
    return value_op_this_suffix(body->build());
}

Parsed Parser::set_after_first(const Any0_& element, NilOrigin origin) {
    return set_after_values({SetElement{element, origin}});
}

Parsed Parser::set_after_values(std::vector<SetElement> initial) {
    auto body = std::make_unique<SetBody>();
    for (const SetElement& e : initial) body->put(e.element, e.origin);
    initial = {};
    Parsed e;
    for (;;) {
        whitespace();
        if (at('}')) break;
        if (!at(',')) return failure("expected comma or closing brace in Nuv set");
        ++pos;
        whitespace();
        if (at('}')) break;
        const bool unpacking = at('*');
        if (unpacking) ++pos;
        const std::uint64_t start = pos;
        e = value();
        if (!e) return e;
        if (!unpacking) body->put(*e, nil_origin_at(source, source.size(), start));
        else if (!body->put_all(*e)) return failure("Nuv set unpacking expects an array, tuple, or set");
    }
    ++pos;
    return value_op_this_suffix(body->build());
}

Parsed Parser::empty_set() {
    pos += 3;
    if (!at('(')) return failure("expected opening parenthesis after Nuv set");
    ++pos;
    whitespace();
    if (!at(')')) return failure("expected closing parenthesis after Nuv set");
    ++pos;
    return to_any0(mem::SetMut(mem::Shelf::Default).freeze());
}

}  // namespace qel::qel_functions::nuv
