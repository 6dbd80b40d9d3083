#include "union_types/union_construct.hpp"

#include <algorithm>

#include "layout_types/array_iterators.hpp"
#include "layout_types/pipeline_values.hpp"

namespace qel::union_types {

using layout_types::Any0_;

std::optional<NamedType> named_union_of(const Any0_& value, std::initializer_list<NamedType> candidates) {
    const auto v = value.to_bytes();
    for (NamedType t : candidates) {
        const auto c = named_type_bytes(t);
        if (c.size() == v.size() && std::equal(c.begin(), c.end(), v.begin())) return t;
    }
    return std::nullopt;
}

std::expected<Any0_, std::string> construct(const layout_types::UnionType_& type, const layout_types::Array_& args,
                                            const layout_types::Dict_& kwargs) {
    const Any0_ t = Any0_::from(type);
    if (!named_union_of(t, {NamedType::Stream}))
        return std::unexpected("call_operator does not yet support constructor " + t.repr());
    if (!kwargs.is_empty()) return std::unexpected("Stream constructor does not accept keyword arguments");
    std::size_t n = 0;
    std::optional<Any0_> first;
    for (auto it = args.into_iter(); auto e = it.next(); ++n)
        if (!first) first = *e;
    if (n != 1) return std::unexpected("Stream constructor requires exactly one UID argument, got " + std::to_string(n));
    const auto text = first->narrow<layout_types::String_>();
    if (!text) return std::unexpected("Stream constructor requires a String UID argument");
    auto stream = layout_types::StreamNamed_::new_(text->as_str());
    if (!stream) return std::unexpected(stream.error());
    return Any0_::from(*stream);
}

}  // namespace qel::union_types
