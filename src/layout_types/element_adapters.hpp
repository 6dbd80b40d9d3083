#pragma once
// Element adapters: how operations of other value types turn the elements of an array, or the
// pairs of a dict, into something of their own (a line of text, a name, a row number, a pair of
// typed handles), one element at a time, in stored order.
//
// An adapter is a function of its source iterator (anything whose `next()` gives an optional
// element). It is drained with one of three disciplines:
//   plain     every element gives a result;
//   fallible  the first element that fails ends the walk with its error, later ones unvisited;
//   optional  the first element that does not qualify makes the whole result absent.
// An empty source gives the empty list in each. Elements are read in place; only the results are
// owned. Failures are the texts the owning operation reports inside its own error kind.
#include <complex>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_text_forms.hpp"
#include "layout_types/container_walkers.hpp"

namespace qel::layout_types {

// ---- The disciplines ----

// The elements of a list the operation owns, as a source.
template <class T>
class ListSource {
public:
    explicit ListSource(std::span<const T> items) noexcept : items_(items) {}
    std::optional<T> next() {
        if (at_ == items_.size()) return std::nullopt;
        return items_[at_++];
    }

private:
    std::span<const T> items_;
    std::size_t at_ = 0;
};

template <class Source>
using ElementOf = typename decltype(std::declval<Source&>().next())::value_type;

// Every element mapped by `f`.
template <class Source, class F>
auto collect_plain(Source source, F&& f) {
    using R = std::invoke_result_t<F&, ElementOf<Source>>;
    std::vector<R> out;
    while (auto e = source.next()) out.push_back(f(std::move(*e)));
    return out;
}

// `f` gives std::expected<R, E>; the first error ends the walk.
template <class Source, class F>
auto collect_fallible(Source source, F&& f) {
    using Step = std::invoke_result_t<F&, ElementOf<Source>>;
    using R = typename Step::value_type;
    using E = typename Step::error_type;
    std::expected<std::vector<R>, E> out{std::in_place};
    while (auto e = source.next()) {
        Step r = f(std::move(*e));
        if (!r) return std::expected<std::vector<R>, E>(std::unexpect, std::move(r.error()));
        out->push_back(std::move(*r));
    }
    return out;
}

// `f` gives std::optional<R>; the first none makes the whole result none.
template <class Source, class F>
auto collect_optional(Source source, F&& f) {
    using R = typename std::invoke_result_t<F&, ElementOf<Source>>::value_type;
    std::optional<std::vector<R>> out{std::in_place};
    while (auto e = source.next()) {
        auto r = f(std::move(*e));
        if (!r) return std::optional<std::vector<R>>{};
        out->push_back(std::move(*r));
    }
    return out;
}

// Counts the elements a source yields, from 0, beside each element.
template <class Source>
class Numbered {
public:
    explicit Numbered(Source source) : source_(std::move(source)) {}
    std::optional<std::pair<std::uint64_t, ElementOf<Source>>> next() {
        auto e = source_.next();
        if (!e) return std::nullopt;
        return std::pair<std::uint64_t, ElementOf<Source>>{position_++, std::move(*e)};
    }

private:
    Source source_;
    std::uint64_t position_ = 0;
};

// ---- Tables and stores ----

// Each array's complete encoding, copied: what the indexed-array writer of an entity table lays
// out (plain).
std::vector<std::vector<std::uint8_t>> table_array_encodings(std::span<const Array_> arrays);

// The rows of a multi-index table printed for its text form: each dict rendered over several
// lines at indentation (width + 4) / 2, every line indented by width + 4 spaces, and "," after
// it (plain).
std::vector<std::string> multi_index_table_row_texts(std::span<const Dict_> rows, std::size_t width);

// A string of any width's text; any other value fails with the context, " must be a String, got "
// and the value's debug form (the multi-index table's error text).
std::expected<std::string, std::string> qel_string_arg(const Any0_& value, std::string_view context);

// Column names of a multi-index table: element i through `qel_string_arg` with the context
// "column i" (fallible).
std::expected<std::vector<std::string>, std::string> columns_from_qel(ArrayIterator columns);
// The columns of a combined index selector: "index selector column i" (fallible).
std::expected<std::vector<std::string>, std::string> index_selector_columns_from_qel(ArrayIterator columns);

// Row numbers of an entity table's posting list: each a UInt64; anything else fails with "posting
// row is not UInt64", the table's layout error (fallible).
std::expected<std::vector<std::uint64_t>, std::string> lookup_physical_rows(ArrayIterator rows);
// Field names of an entity table's composite index selector, each a string of any width;
// anything else fails with "composite selector fields must be Strings", the table's index error
// (fallible).
std::expected<std::vector<std::string>, std::string> entity_index_selector_fields(ArrayIterator fields);

// The walk over an entity store's dict: building a store from values, or reading one's entries.
// They differ only in their texts.
enum class StoreWalk { FromQelValues, Entries };
// The entity type a table's schema names, or the schema error's display text: the table's own
// reader, given by the caller.
using SchemaEntityType = std::function<std::expected<EntityType_, std::string>(const EntityTable_&)>;
// Each pair (entity type, table) of the store's dict, the key matching the table's schema
// (fallible; the texts are the store's errors).
std::expected<std::vector<std::pair<EntityType_, EntityTable_>>, std::string> entity_store_pairs(
    IteratorItemsDict1 pairs, const SchemaEntityType& schema_entity_type, StoreWalk walk);

// ---- Functions ----

// One method of a function: its signature array and its implementation.
struct FunctionMethod {
    Array_ signature;
    Any0_ implementation;
};
// Each method's line: "(", the signature's elements joined by ", ", "): " and the
// implementation, all rendered at indentation + 2 with the function's own `force_multiline`
// (plain).
std::vector<std::string> function_method_texts(std::span<const FunctionMethod> methods, std::size_t indentation,
                                               bool force_multiline);
// The methods of a function's content: each a dict of any form with an array under "signature"
// and any value under "implementation"; any other element makes the result absent (optional).
std::optional<std::vector<FunctionMethod>> methods_from_content(ArrayIterator methods);
// The names of a lambda's arguments: each an entity whose field "name" is a string of any width;
// any other element makes the result absent (optional).
std::optional<std::vector<std::string>> lambda_argument_names(ArrayIterator arguments);

// ---- Numbers ----

// The samples of a Fourier transform named `name` ("fft" or "ifft"): integers of any width through
// their signed 64-bit value (one beyond that range is a broken invariant), floats widened,
// complex numbers whole; anything else fails with "<name> expects an Array of Int, Float, or
// ComplexFloat64 values; received <debug form>" (plain, its one failure reported).
std::expected<std::vector<std::complex<double>>, std::string> fourier_samples(ArrayIterator elements,
                                                                              std::string_view name);

// ---- Printing ----

// Each element rendered at indentation + 1, not forced: the items of an array's text (plain).
std::vector<TextItem> rendered_elements(ArrayIterator elements, std::size_t indentation);
std::vector<TextItem> rendered_elements(IteratorArray1 elements, std::size_t indentation);
// Each pair as "key: value", both rendered at indentation + 1, not forced: a dict's items (plain).
std::vector<TextItem> rendered_dict_entries(IteratorItemsDict1 pairs, std::size_t indentation);
// Each field as name=value: the key rendered without its quotes, the value as rendered, both at
// indentation + 1 (plain). A key whose text is shorter than two characters is no field name: a
// broken invariant.
std::vector<TextItem> rendered_field_items(IteratorItemsDict1 fields, std::size_t indentation);
// The names of an entity's fields, each a string's text copied; a key that is no string is a
// broken invariant (plain).
std::vector<std::string> field_name_texts(IteratorKeysDict1 keys);

// The key of one item of a sequence type: a named item, an unnamed one, or the thereafter item.
struct SequenceNamed {
    std::string name;
};
struct SequenceUnnamed {};
struct SequenceThereafter {};
using SequenceKey = std::variant<SequenceNamed, SequenceUnnamed, SequenceThereafter>;
// Each [value, key, ...] item of a sequence type: a string key names the item, nil leaves it unnamed,
// and exactly the encoding `thereafter` (the variable V.thereafter, given by the caller) marks the
// thereafter item; the value is passed on. Anything else is a broken invariant (plain).
std::vector<std::pair<SequenceKey, Any0_>> sequence_items(ArrayIterator items, ValueBytes thereafter);

// The refined types that list their fields, each naming itself in the texts of broken fields.
enum class RefinedFieldsOf { DictB, FXType, ErrorType, EntityType };
// One field [flag code as an Int8, name, type] as its line: "'name" s1 "': " s2 type s3, the
// type rendered at indentation + 1; flag 1 adds nothing, 2 "?", 3 "_" and {T}, 4 "_" and [T].
// Any other structure or flag is a broken invariant of the refined type.
std::string refined_field_line(const Any0_& field, std::size_t indentation, RefinedFieldsOf of);
// Every field's line (plain).
std::vector<std::string> refined_field_lines(ArrayIterator fields, std::size_t indentation, RefinedFieldsOf of);

}  // namespace qel::layout_types
