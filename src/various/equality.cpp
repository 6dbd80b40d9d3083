#include "various/equality.hpp"

#include <cstring>
#include <utility>

#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/lookup_key_equal.hpp"
#include "various/pending_services.hpp"

namespace qel::various {

using namespace layout_types;

namespace {

using K = Any1Variant;

K kind(const Any0_& v) noexcept { return kKindOfVariant[v.variant_number]; }

bool same_bytes(ValueBytes x, ValueBytes y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

std::optional<Any0_> evaluated(const Any0_& lazy) {
    auto r = evaluate_lazy_value(*lazy.as<LazyValue_>());
    if (!r) return std::nullopt;
    return *r;
}

std::size_t count(ArrayIterator it) {
    std::size_t n = 0;
    while (it.next()) ++n;
    return n;
}

template <class It>
auto listed(It it) {
    std::vector<std::remove_reference_t<decltype(*it.next())>> out;
    while (auto v = it.next()) out.push_back(*v);
    return out;
}

bool pairs_match(const std::vector<std::pair<Any0_, Any0_>>& left, const std::vector<std::pair<Any0_, Any0_>>& right) {
    if (left.size() != right.size()) return false;
    return unordered_values_match::perfect_match(left.size(), [&](std::size_t i, std::size_t j) {
        return semantic_equal(left[i].first, right[j].first) && semantic_equal(left[i].second, right[j].second);
    });
}

// Entity fields read by the rules below; offsets from the first byte of the encoding.
bool same_token(ValueBytes a, ValueBytes b) { return std::memcmp(a.data() + 1, b.data() + 1, 5) == 0; }
bool same_uid(ValueBytes a, ValueBytes b) { return std::memcmp(a.data() + 6, b.data() + 6, 10) == 0; }
bool same_local_name(ValueBytes a, ValueBytes b) {
    return semantic_equal(qel_value_from_pointer_no_copy(a.data() + 7), qel_value_from_pointer_no_copy(b.data() + 7));
}
bool has_no_fields(const Entity_& e) { return !entity_items(e).next(); }

Entity_ entity_in_fx_instance(const std::uint8_t* p) {
    auto e = qel_value_from_pointer_no_copy(p + 1).to_Entity();
    if (!e) panic("💥 FXInstance does not hold an entity 💥");
    return *e;
}

}  // namespace

bool semantic_equal(const Any0_& a, const Any0_& b) {
    const K ka = kind(a), kb = kind(b);
    if (ka == K::Error) return false;
    if (kb == K::LazyValue) {
        if (ka == K::LazyValue) {
            auto ea = evaluated(a);
            auto eb = evaluated(b);
            if (!ea || !eb) return false;
            return semantic_equal(*ea, *eb);
        }
        auto eb = evaluated(b);
        if (!eb) return false;
        return semantic_equal(a, *eb);
    }
    if (kb == K::Error) return false;
    if (ka == K::LazyValue) {
        auto ea = evaluated(a);
        if (!ea) return false;
        return semantic_equal(*ea, b);
    }
    if (kb == K::GraphRef) {
        if (ka == K::GraphRef) return graph_refs_semantically_equal(*a.as<GraphRef_>(), *b.as<GraphRef_>());
        return graph_ref_to_value_semantically_equal(*b.as<GraphRef_>(), a);
    }
    if (ka == kb) {
        switch (kb) {
        case K::Array: return arrays_semantically_equal(*a.narrow<Array_>(), *b.narrow<Array_>());
        case K::Set: return sets_semantically_equal(*a.narrow<Set_>(), *b.narrow<Set_>());
        case K::Dict: return dicts_semantically_equal(*a.narrow<Dict_>(), *b.narrow<Dict_>());
        case K::Entity: return entities_semantically_equal(*a.to_Entity(), *b.to_Entity());
        case K::FXInstance: {
            ValueBytes x = a.to_bytes(), y = b.to_bytes();
            if (same_bytes(x, y)) return true;
            return entities_semantically_equal(entity_in_fx_instance(x.data()), entity_in_fx_instance(y.data()));
        }
        case K::Time: return same_bytes(a.to_bytes(), b.to_bytes());
        default: break;
        }
    }
    if (ka == K::GraphRef) {
        auto v = resolve_graph_ref(*a.as<GraphRef_>());
        if (!v) return false;
        return semantic_equal(*v, b);
    }
    return lookup_key_equal(a, b);
}

bool arrays_semantically_equal(const Array_& a, const Array_& b) {
    if (same_bytes(a.to_bytes(), b.to_bytes())) return true;
    if (count(a.into_iter()) != count(b.into_iter())) return false;
    ArrayIterator x = a.into_iter(), y = b.into_iter();
    while (auto u = x.next()) {
        auto v = y.next();
        if (!semantic_equal(*u, *v)) return false;
    }
    return true;
}

bool sets_semantically_equal(const Set_& a, const Set_& b) {
    if (same_bytes(a.to_bytes(), b.to_bytes())) return true;
    auto left = listed(set_elements(a));
    auto right = listed(set_elements(b));
    if (left.size() != right.size()) return false;
    return unordered_values_match::perfect_match(left.size(),
                                                 [&](std::size_t i, std::size_t j) { return semantic_equal(left[i], right[j]); });
}

bool dicts_semantically_equal(const Dict_& a, const Dict_& b) {
    if (same_bytes(a.to_bytes(), b.to_bytes())) return true;
    return pairs_match(listed(dict_items(a)), listed(dict_items(b)));
}

bool entity_fields_semantically_equal(const Entity_& a, const Entity_& b) {
    return pairs_match(listed(entity_items(a)), listed(entity_items(b)));
}

bool entities_semantically_equal(const Entity_& a, const Entity_& b) {
    ValueBytes x = a.to_bytes(), y = b.to_bytes();
    if (same_bytes(x, y)) return true;
    using M = EntityMember;
    const M fa = a.which(), fb = b.which();
    auto forms = [&](M p, M q) { return (fa == p && fb == q) || (fa == q && fb == p); };
    // The one of the two in the given form.
    auto of_form = [&](M f) -> const Entity_& { return fa == f ? a : b; };

    if (forms(M::EntityUnidentified, M::EntityUnidentifiedFields))
        return same_token(x, y) && has_no_fields(of_form(M::EntityUnidentifiedFields));
    if (forms(M::EntityUnidentifiedFields, M::EntityUnidentifiedFields))
        return same_token(x, y) && entity_fields_semantically_equal(a, b);
    if (forms(M::EntityLocalName, M::EntityLocalName)) return same_token(x, y) && same_local_name(x, y);
    if (forms(M::EntityLocalName, M::EntityLocalNameFields))
        return same_token(x, y) && same_local_name(x, y) && has_no_fields(of_form(M::EntityLocalNameFields));
    if (forms(M::EntityLocalNameFields, M::EntityLocalNameFields))
        return same_token(x, y) && same_local_name(x, y) && entity_fields_semantically_equal(a, b);
    if (forms(M::EntityUid, M::EntityUidFields))
        return same_token(x, y) && same_uid(x, y) && has_no_fields(of_form(M::EntityUidFields));
    if (forms(M::EntityUidFields, M::EntityUidFields))
        return same_token(x, y) && same_uid(x, y) && entity_fields_semantically_equal(a, b);
    return false;
}

bool graph_refs_semantically_equal(const GraphRef_& a, const GraphRef_& b) {
    const std::uint8_t* x = a.ptr();
    const std::uint8_t* y = b.ptr();
    if (x == y || std::memcmp(x, y, 41) == 0) return true;
    auto va = resolve_graph_ref(a);
    auto vb = resolve_graph_ref(b);
    if (!va || !vb) return false;
    return semantic_equal(*va, *vb);
}

bool graph_ref_to_value_semantically_equal(const GraphRef_& ref, const Any0_& value) {
    auto v = resolve_graph_ref(ref);
    if (!v) return false;
    return semantic_equal(*v, value);
}

}  // namespace qel::various
