#pragma once
// The schemas through which the layout renderer reads its entities: one accessor per field, each
// of one field kind (a template over the kind) with one rule for an absent field. An accessor
// looks its field up by name, checks the value's kind, converts it to a native value and answers
// every mismatch with one "SchemaFieldError" value naming the schema's entity and the field.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::rendering {

using layout_types::Any0_;
using layout_types::Entity_;
using layout_types::ErrorWithoutUID_;

template <class T>
using Read = std::expected<T, ErrorWithoutUID_>;

enum class FieldKind {
    Int,
    Entity,
    String,
    Bool,
    ListOfInt,
    ListOfEntity,
    ListOfString,
    Numeric,
    ListOfNumeric,
    EnumeratedText,
};

template <FieldKind K>
struct NativeOf;
template <> struct NativeOf<FieldKind::Int> { using type = std::int64_t; };
template <> struct NativeOf<FieldKind::Entity> { using type = Entity_; };
template <> struct NativeOf<FieldKind::String> { using type = std::string; };
template <> struct NativeOf<FieldKind::Bool> { using type = bool; };
// Sizes: a negative element counts as 0, so that no list can ask for an endless text.
template <> struct NativeOf<FieldKind::ListOfInt> { using type = std::vector<std::uint64_t>; };
template <> struct NativeOf<FieldKind::ListOfEntity> { using type = std::vector<Entity_>; };
template <> struct NativeOf<FieldKind::ListOfString> { using type = std::vector<std::string>; };
template <> struct NativeOf<FieldKind::Numeric> { using type = double; };
template <> struct NativeOf<FieldKind::ListOfNumeric> { using type = std::vector<double>; };
// The position of the text among the field's allowed names.
template <> struct NativeOf<FieldKind::EnumeratedText> { using type = std::size_t; };
template <FieldKind K>
using Native = typename NativeOf<K>::type;

// The absent rules: the missing-field report, no value, or a default given with the field.
struct Required {};
struct NoValue {};
template <class T>
struct Default {
    T value;
};
struct EmptyList {};

// The value kind names of the reports: "Int", "Float", "Bool", "String", "Array", "Dict",
// "Entity", "Nil", "Error" or "Unknown".
std::string_view value_kind_name(const Any0_& value) noexcept;
// A repr text cut to 80 bytes (at the start of a character cut through) followed by "...".
std::string cut_got_value(std::string repr);

ErrorWithoutUID_ report_mismatch(std::string_view entity, std::string_view field, std::string_view expected,
                                 const Any0_& got);
ErrorWithoutUID_ report_description(std::string_view entity, std::string_view field, std::string_view description);

namespace detail {
// The value converted by kind; the failure is the mismatch text ("Expected Int", "Int conversion
// failed", an enumeration's validity text ...).
template <FieldKind K>
std::expected<Native<K>, std::string_view> convert(const Any0_& value, std::span<const std::string_view> names);
// The list conversions: the failure is the element's report description.
template <FieldKind K>
std::expected<Native<K>, std::string> convert_list(const layout_types::Array_& array);
std::optional<Any0_> lookup(const Entity_& entity, std::string_view name);
}  // namespace detail

template <FieldKind K>
constexpr bool kIsList = K == FieldKind::ListOfInt || K == FieldKind::ListOfEntity || K == FieldKind::ListOfString ||
                         K == FieldKind::ListOfNumeric;

// One accessor: `entity` is the schema's type name without "ET.", whatever the entity read.
template <FieldKind K, class Absent>
struct Field {
    std::string_view entity;
    std::string_view name;
    Absent absent{};
    std::span<const std::string_view> names{};   // the allowed names of an enumerated text
    std::string_view validity{};                 // its "expected" for a text of none of them

    using Result = std::conditional_t<std::is_same_v<Absent, NoValue>, std::optional<Native<K>>, Native<K>>;

    Read<Result> operator()(const Entity_& view) const {
        auto found = detail::lookup(view, name);
        if (!found) {
            if constexpr (std::is_same_v<Absent, Required>)
                return std::unexpected(report_description(entity, name, "Required field missing"));
            else if constexpr (std::is_same_v<Absent, NoValue>)
                return Result{};
            else if constexpr (std::is_same_v<Absent, EmptyList>)
                return Native<K>{};
            else
                return Native<K>(absent.value);
        }
        if constexpr (kIsList<K>) {
            auto array = found->template narrow<layout_types::Array_>();
            if (!array) return std::unexpected(report_mismatch(entity, name, "Array", *found));
            auto list = detail::convert_list<K>(*array);
            if (!list) return std::unexpected(report_description(entity, name, list.error()));
            return Result(std::move(*list));
        } else {
            auto v = detail::convert<K>(*found, names);
            if (!v) {
                if (K == FieldKind::EnumeratedText && v.error().empty())
                    return std::unexpected(report_mismatch(entity, name, validity, *found));
                return std::unexpected(report_mismatch(entity, name, v.error(), *found));
            }
            return Result(std::move(*v));
        }
    }
};

// The schemas, one per render routine.
namespace schema {
using K = FieldKind;
inline constexpr std::array<std::string_view, 3> kTitlePositions = {"left", "center", "right"};

struct Box {
    static constexpr Field<K::Int, NoValue> width{"Box", "width"};
    static constexpr Field<K::Int, NoValue> height{"Box", "height"};
    static constexpr Field<K::Entity, Required> content{"Box", "content"};
    static constexpr Field<K::Int, Default<std::int64_t>> padding{"Box", "padding", {1}};
};
struct Grid {
    static constexpr Field<K::ListOfInt, EmptyList> col_widths{"Grid", "col_widths"};
    static constexpr Field<K::ListOfInt, EmptyList> row_heights{"Grid", "row_heights"};
    static constexpr Field<K::ListOfEntity, Required> cells{"Grid", "cells"};
    static constexpr Field<K::Int, Required> columns{"Grid", "columns"};
};
struct Text {
    static constexpr Field<K::String, Required> content{"Text", "content"};
};
struct Tree {
    static constexpr Field<K::Entity, Required> root{"Tree", "root"};
};
struct Table {
    static constexpr Field<K::ListOfEntity, Required> rows{"Table", "rows"};
    static constexpr Field<K::ListOfString, Required> headers{"Table", "headers"};
};
struct HStack {
    static constexpr Field<K::ListOfEntity, Required> content{"HStack", "content"};
    static constexpr Field<K::Int, NoValue> spacing{"HStack", "spacing"};
};
struct VStack {
    static constexpr Field<K::ListOfEntity, Required> content{"VStack", "content"};
    static constexpr Field<K::Int, NoValue> spacing{"VStack", "spacing"};
};
struct BoxRow {
    static constexpr Field<K::Bool, Default<bool>> uniform_width{"BoxRow", "uniform_width", {false}};
    static constexpr Field<K::ListOfEntity, Required> cells{"BoxRow", "cells"};
    static constexpr Field<K::Int, Default<std::int64_t>> padding{"BoxRow", "padding", {1}};
};
struct Sparkline {
    static constexpr Field<K::ListOfNumeric, Required> values{"Sparkline", "values"};
    static constexpr Field<K::String, NoValue> x_label{"Sparkline", "x_label"};
    static constexpr Field<K::ListOfNumeric, EmptyList> y_scale{"Sparkline", "y_scale"};
};
// Two routines read tree nodes: the node drawn on its own reads only its content.
struct TreeNode {
    static constexpr Field<K::Entity, Required> content{"TreeNode", "content"};
    static constexpr Field<K::ListOfEntity, EmptyList> children{"TreeNode", "children"};
};
enum class TitlePosition : std::size_t { Left = 0, Center = 1, Right = 2 };
struct LabeledBox {
    static constexpr Field<K::EnumeratedText, Default<std::size_t>> title_position{
        "LabeledBox", "title_position", {0}, kTitlePositions,
        "Valid enum value (one of: \"left\", \"center\", \"right\")"};
    static constexpr Field<K::String, Required> title{"LabeledBox", "title"};
    static constexpr Field<K::Int, NoValue> width{"LabeledBox", "width"};
    static constexpr Field<K::Int, NoValue> height{"LabeledBox", "height"};
    static constexpr Field<K::Entity, Required> content{"LabeledBox", "content"};
    static constexpr Field<K::Int, Default<std::int64_t>> padding{"LabeledBox", "padding", {1}};
};
struct ProgressBar {
    static constexpr Field<K::Bool, Default<bool>> show_percent{"ProgressBar", "show_percent", {true}};
    static constexpr Field<K::Numeric, Default<double>> max{"ProgressBar", "max", {100.0}};
    static constexpr Field<K::String, Default<std::string_view>> empty{"ProgressBar", "empty", {"\u2591"}};
    static constexpr Field<K::Numeric, Required> value{"ProgressBar", "value"};
    static constexpr Field<K::Int, Default<std::int64_t>> width{"ProgressBar", "width", {20}};
    static constexpr Field<K::String, Default<std::string_view>> filled{"ProgressBar", "filled", {"\u2588"}};
    static constexpr Field<K::Bool, Default<bool>> brackets{"ProgressBar", "brackets", {true}};
};
struct TableRow {
    static constexpr Field<K::ListOfEntity, Required> cells{"TableRow", "cells"};
};
}  // namespace schema

}  // namespace qel::qel_functions::rendering
