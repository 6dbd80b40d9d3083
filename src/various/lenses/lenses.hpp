#pragma once
// Field lenses: read, insert and replace fields of the records (entities with fields), by one
// field name or along a path of names through nested records. Values are immutable, so every
// change builds a new record on the calling thread's shelf and the input stays as it was; a
// record keeps its form and identity (type, UID or local name) through a change.
//
// The per-form operations (`get`, `insert`, `update_in`, `rebuild_from_items`) are members of
// `EntityUnidentifiedFields_`, `EntityUidFields_` and `EntityLocalNameFields_`; this module holds
// the path step, the key conversion and the field conversions that `update_in` is generic over.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::various::lenses {

using layout_types::Any0_;
using layout_types::ErrorWithoutUID_;

// A record's fields after a change: the key text and the value, in stored order.
using FieldItems = std::vector<std::pair<std::string, Any0_>>;

// The function that `update_in` applies, once, to the field at the end of its path: it turns the
// old value into the new one or answers a lens error value. It is handed unchanged down the
// nested calls, so one type serves every level.
class FieldUpdate {
public:
    using Fn = std::function<std::expected<Any0_, ErrorWithoutUID_>(const Any0_&)>;
    explicit FieldUpdate(Fn fn) : fn_(std::move(fn)) {}
    std::expected<Any0_, ErrorWithoutUID_> operator()(const Any0_& value) const { return fn_(value); }

private:
    Fn fn_;
};

// Field conversions: `FromField<T>::extract` turns a field value into the update function's
// input (or a lens error value); `IntoField<T>::inject` turns its result back into a value.
template <class T>
struct FromField;
template <class T>
struct IntoField;

// Bytes in: the payload of any of the three byte-string forms, read in place; anything else is
// "LensTypeMismatch".
template <>
struct FromField<std::span<const std::uint8_t>> {
    static std::expected<std::span<const std::uint8_t>, ErrorWithoutUID_> extract(const Any0_& value);
};

// Bytes out: a byte string in its shortest form (short under 256 bytes, long over 65,535, else
// medium) on the calling thread's shelf; the vector is released afterwards.
template <>
struct IntoField<std::vector<std::uint8_t>> {
    static layout_types::Bytes_ inject(std::vector<std::uint8_t>&& bytes);
};

// The update of a field whose value converts through `FromField<In>`, by `f` (In -> Out), and
// back through `IntoField<Out>`.
template <class In, class Out, class F>
FieldUpdate field_update(F f) {
    return FieldUpdate([f = std::move(f)](const Any0_& value) -> std::expected<Any0_, ErrorWithoutUID_> {
        auto in = FromField<In>::extract(value);
        if (!in) return std::unexpected(in.error());
        return layout_types::to_any0(IntoField<Out>::inject(f(*in)));
    });
}

// The common instance: a function from the field's bytes to new bytes.
inline FieldUpdate bytes_update(std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)> f) {
    return field_update<std::span<const std::uint8_t>, std::vector<std::uint8_t>>(std::move(f));
}

// The text of a string value of any form, copied; none for any other value.
std::optional<std::string> any0_to_key_string(const Any0_& value);

// The one-level step of `update_in`: the first item whose key is a string with the text `name`
// takes `f` of its value; every key becomes its text. "LensFieldNotFound" without such an item,
// the function's error, or "LensError" "Field key is not a string" (found only after `f` ran).
std::expected<FieldItems, ErrorWithoutUID_> update_field_direct_core(std::span<const std::pair<Any0_, Any0_>> items,
                                                                     std::string_view name, const FieldUpdate& f);

// The lens error values: "LensError" with its one field "description".
ErrorWithoutUID_ lens_error(std::string_view description);

}  // namespace qel::various::lenses
