#include "qel_functions/rendering/layout_schemas.hpp"

#include <fmt/format.h>

#include <cstring>

#include "layout_types/array_iterators.hpp"
#include "union_types/type_entity.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::rendering {
namespace {

namespace mem = various::memory;
using layout_types::Any0Variant;
using V = Any0Variant;

constexpr std::string_view kIntConversionFailed = "Int conversion failed";

std::expected<std::int64_t, std::string_view> int_of(const Any0_& value) {
    auto i = value.narrow<layout_types::Int_>();
    if (!i) return std::unexpected(std::string_view("Expected Int"));
    const __int128 wide = i->to_i128();
    if (wide < INT64_MIN || wide > INT64_MAX) return std::unexpected(kIntConversionFailed);
    return static_cast<std::int64_t>(wide);
}

std::expected<double, std::string_view> numeric_of(const Any0_& value) {
    if (auto f = value.as<layout_types::Float64_>()) {
        double d;
        std::memcpy(&d, f->bytes.data() + 1, 8);
        return d;
    }
    if (auto f = value.as<layout_types::Float32_>()) {
        float g;
        std::memcpy(&g, f->bytes.data() + 1, 4);
        return static_cast<double>(g);
    }
    if (!value.narrow<layout_types::Int_>()) return std::unexpected(std::string_view("Expected numeric (Int or Float)"));
    auto i = int_of(value);
    if (!i) return std::unexpected(i.error());
    return static_cast<double>(*i);
}

}  // namespace

std::string_view value_kind_name(const Any0_& value) noexcept {
    if (value.narrow<layout_types::Int_>()) return "Int";
    switch (value.variant()) {
    case V::Float32:
    case V::Float64: return "Float";
    case V::Bool: return "Bool";
    case V::Nil: return "Nil";
    default: break;
    }
    if (value.narrow<layout_types::String_>()) return "String";
    if (value.narrow<layout_types::Array_>()) return "Array";
    if (value.narrow<layout_types::Dict_>()) return "Dict";
    if (value.narrow<Entity_>()) return "Entity";
    if (value.narrow<layout_types::Error_>()) return "Error";
    return "Unknown";
}

std::string cut_got_value(std::string repr) {
    constexpr std::size_t kKeep = 80;
    if (repr.size() <= kKeep) return repr;
    // A cut inside a multi-byte character moves back to that character's first byte, so the
    // report stays valid UTF-8.
    std::size_t cut = kKeep;
    while (cut > 0 && (static_cast<unsigned char>(repr[cut]) & 0xC0) == 0x80) --cut;
    repr.resize(cut);
    repr += "...";
    return repr;
}

ErrorWithoutUID_ report_mismatch(std::string_view entity, std::string_view field, std::string_view expected,
                                 const Any0_& got) {
    const std::string got_value = cut_got_value(got.repr());
    const std::string_view got_type = value_kind_name(got);
    return mem::build_error_without_uid("SchemaFieldError", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("entity"), entity)
            .insert(std::string_view("field"), field)
            .insert(std::string_view("expected"), expected)
            .insert(std::string_view("got_type"), got_type)
            .insert(std::string_view("got_value"), std::string_view(got_value));
    });
}

ErrorWithoutUID_ report_description(std::string_view entity, std::string_view field, std::string_view description) {
    return mem::build_error_without_uid("SchemaFieldError", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("entity"), entity)
            .insert(std::string_view("field"), field)
            .insert(std::string_view("description"), description);
    });
}

namespace detail {

std::optional<Any0_> lookup(const Entity_& entity, std::string_view name) {
    // Every form is read alike, the snapshot and hashed forms included: those without a
    // fields dict have every field absent.
    return entity.get(name);
}

template <FieldKind K>
std::expected<Native<K>, std::string_view> convert(const Any0_& v, std::span<const std::string_view> names) {
    if constexpr (K == FieldKind::Int) {
        return int_of(v);
    } else if constexpr (K == FieldKind::Entity) {
        if (auto e = v.narrow<Entity_>()) return *e;
        return std::unexpected(std::string_view("Expected Entity"));
    } else if constexpr (K == FieldKind::String) {
        if (auto s = v.narrow<layout_types::String_>()) return std::string(s->as_str());
        return std::unexpected(std::string_view("Expected String"));
    } else if constexpr (K == FieldKind::Bool) {
        if (auto b = v.as<layout_types::Bool_>()) return b->to_native();
        return std::unexpected(std::string_view("Expected Bool"));
    } else if constexpr (K == FieldKind::Numeric) {
        return numeric_of(v);
    } else {
        static_assert(K == FieldKind::EnumeratedText);
        // The empty failure text stands for "none of the allowed names"; the field supplies its
        // validity text.
        auto s = v.narrow<layout_types::String_>();
        if (!s) return std::unexpected(std::string_view("String"));
        for (std::size_t i = 0; i < names.size(); ++i)
            if (s->as_str() == names[i]) return i;
        return std::unexpected(std::string_view());
    }
}

template std::expected<Native<FieldKind::Int>, std::string_view> convert<FieldKind::Int>(
    const Any0_&, std::span<const std::string_view>);
template std::expected<Native<FieldKind::Entity>, std::string_view> convert<FieldKind::Entity>(
    const Any0_&, std::span<const std::string_view>);
template std::expected<Native<FieldKind::String>, std::string_view> convert<FieldKind::String>(
    const Any0_&, std::span<const std::string_view>);
template std::expected<Native<FieldKind::Bool>, std::string_view> convert<FieldKind::Bool>(
    const Any0_&, std::span<const std::string_view>);
template std::expected<Native<FieldKind::Numeric>, std::string_view> convert<FieldKind::Numeric>(
    const Any0_&, std::span<const std::string_view>);
template std::expected<Native<FieldKind::EnumeratedText>, std::string_view> convert<FieldKind::EnumeratedText>(
    const Any0_&, std::span<const std::string_view>);

namespace {

// Walks the elements, converting each; the first failure names its index.
template <class T, class Convert>
std::expected<std::vector<T>, std::string> walk(const layout_types::Array_& array, Convert&& convert) {
    std::vector<T> out;
    auto it = array.into_iter();
    for (std::size_t index = 0;; ++index) {
        auto element = it.next();
        if (!element) return out;
        auto v = convert(*element);
        if (!v) return std::unexpected(fmt::format("{} at index {}", v.error(), index));
        out.push_back(std::move(*v));
    }
}

}  // namespace

template <FieldKind K>
std::expected<Native<K>, std::string> convert_list(const layout_types::Array_& array) {
    if constexpr (K == FieldKind::ListOfInt) {
        return walk<std::uint64_t>(array, [](const Any0_& e) -> std::expected<std::uint64_t, std::string_view> {
            auto i = int_of(e);
            if (!i) return std::unexpected(i.error());
            return *i < 0 ? 0 : static_cast<std::uint64_t>(*i);
        });
    } else if constexpr (K == FieldKind::ListOfEntity) {
        return walk<Entity_>(array, [](const Any0_& e) { return convert<FieldKind::Entity>(e, {}); });
    } else if constexpr (K == FieldKind::ListOfString) {
        return walk<std::string>(array, [](const Any0_& e) { return convert<FieldKind::String>(e, {}); });
    } else {
        static_assert(K == FieldKind::ListOfNumeric);
        return walk<double>(array, [](const Any0_& e) { return numeric_of(e); });
    }
}

template std::expected<Native<FieldKind::ListOfInt>, std::string> convert_list<FieldKind::ListOfInt>(
    const layout_types::Array_&);
template std::expected<Native<FieldKind::ListOfEntity>, std::string> convert_list<FieldKind::ListOfEntity>(
    const layout_types::Array_&);
template std::expected<Native<FieldKind::ListOfString>, std::string> convert_list<FieldKind::ListOfString>(
    const layout_types::Array_&);
template std::expected<Native<FieldKind::ListOfNumeric>, std::string> convert_list<FieldKind::ListOfNumeric>(
    const layout_types::Array_&);

}  // namespace detail
}  // namespace qel::qel_functions::rendering
