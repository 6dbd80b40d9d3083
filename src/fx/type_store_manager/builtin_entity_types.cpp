#include "fx/type_store_manager/builtin_entity_types.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "layout_types/entity_text_forms.hpp"

namespace qel::fx::type_store_manager {
namespace {

constexpr std::uint64_t mix(std::uint64_t x) noexcept {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

inline std::uint64_t fnv1a(std::string_view s) noexcept {
    std::uint64_t h = kBuiltinNameFnvBasis;
    for (unsigned char c : s) h = (h ^ c) * kBuiltinNameFnvPrime;
    return h;
}

template <std::size_t N>
std::optional<std::size_t> bisect_by_value(const BuiltinType (&rows)[N], const std::uint16_t (&by_value)[N],
                                           std::uint64_t v) noexcept {
    const std::uint16_t* lo = std::lower_bound(std::begin(by_value), std::end(by_value), v,
                                               [&](std::uint16_t i, std::uint64_t x) {
                                                   return token_value(rows[i].token) < x;
                                               });
    if (lo == std::end(by_value) || token_value(rows[*lo].token) != v) return std::nullopt;
    return *lo;
}

template <std::size_t N>
std::optional<std::size_t> bisect_by_name(const BuiltinType (&rows)[N], const std::uint16_t (&by_name)[N],
                                          std::string_view name) noexcept {
    const std::uint16_t* lo = std::lower_bound(std::begin(by_name), std::end(by_name), name,
                                               [&](std::uint16_t i, std::string_view x) {
                                                   return rows[i].name < x;
                                               });
    if (lo == std::end(by_name) || rows[*lo].name != name) return std::nullopt;
    return *lo;
}

}  // namespace

std::optional<EntityTypeToken> builtin_entity_type_token(std::string_view name) noexcept {
    std::uint64_t h = fnv1a(name);
    std::uint64_t d = kBuiltinNameDisplacements[h & (kBuiltinNameBuckets - 1)];
    std::uint16_t row = kBuiltinNameSlotRows[mix(h + d * kBuiltinNameDisplacementStep) & (kBuiltinNameSlots - 1)];
    if (row == kBuiltinEmptySlot) return std::nullopt;
    const BuiltinType& b = kBuiltinEntityTypes[row];
    if (b.name.size() != name.size() || b.name != name) return std::nullopt;
    return b.token;
}

std::optional<EntityTypeToken> builtin_entity_type_token_by_bisection(std::string_view name) noexcept {
    auto i = bisect_by_name(kBuiltinEntityTypes, kBuiltinEntityTypesByName, name);
    if (!i) return std::nullopt;
    return kBuiltinEntityTypes[*i].token;
}

std::optional<std::string_view> builtin_entity_type_name(const EntityTypeToken& token) noexcept {
    return ent_enum_member_name(token_value(token));
}

std::optional<std::string_view> ent_enum_member_name(std::uint64_t discriminant) noexcept {
    auto i = bisect_by_value(kBuiltinEntityTypes, kBuiltinEntityTypesByValue, discriminant);
    if (!i) return std::nullopt;
    return kBuiltinEntityTypes[*i].name;
}

std::optional<RelationTypeToken> builtin_relation_type_token(std::string_view name) noexcept {
    auto i = bisect_by_name(kBuiltinRelationTypes, kBuiltinRelationTypesByName, name);
    if (!i) return std::nullopt;
    return kBuiltinRelationTypes[*i].token;
}

std::optional<std::string_view> builtin_relation_type_name(const RelationTypeToken& token) noexcept {
    auto i = bisect_by_value(kBuiltinRelationTypes, kBuiltinRelationTypesByValue, token_value(token));
    if (!i) return std::nullopt;
    return kBuiltinRelationTypes[*i].name;
}

void for_each_builtin_entity_type(const std::function<void(std::string_view, const EntityTypeToken&)>& visit) {
    for (const auto& b : kBuiltinEntityTypes) visit(b.name, b.token);
}

void for_each_builtin_relation_type(const std::function<void(std::string_view, const RelationTypeToken&)>& visit) {
    for (const auto& b : kBuiltinRelationTypes) visit(b.name, b.token);
}

std::string ent_enum_text(std::uint64_t discriminant, std::string_view entity_debug_text) {
    if (auto name = ent_enum_member_name(discriminant))
        return fmt::format("{0}({0}({1}))", *name, entity_debug_text);
    return fmt::format("EntEnum({})({})", token_hex(token_from_value(discriminant)), entity_debug_text);
}

std::string ent_enum_text(const EntEnum& e) { return ent_enum_text(e.discriminant, layout_types::debug_form(e.entity)); }

}  // namespace qel::fx::type_store_manager
