#include "qel_functions/evaluation/get_item.hpp"

#include <vector>

#include <fmt/format.h>

#include <array>
#include <climits>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/bytes/slice_bytes.hpp"
#include "qel_functions/strings/slice_string.hpp"
#include "union_types/type_bytes.hpp"
#include "union_types/type_string.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::evaluation {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<std::string_view> string_code_point_at(std::string_view text, std::int64_t index) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!is_continuation(text[i])) starts.push_back(i);
    auto count = static_cast<std::int64_t>(starts.size());
    if (index < 0) index += count;
    if (index < 0 || index >= count) return std::nullopt;
    auto k = static_cast<std::size_t>(index);
    std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    return text.substr(starts[k], end - starts[k]);
}

std::string NthOutOfBounds::message(std::string_view bytes_debug) const {
    if (index < 0)
        return fmt::format("index out of bounds in `nth` for Bytes: {} with negative index {}", bytes_debug, index);
    return fmt::format("index {} out of bounds in `nth` for Bytes: {} (has {} bytes)", index, bytes_debug, length);
}

std::expected<std::uint8_t, NthOutOfBounds> bytes_nth(layout_types::ValueBytes data, std::int64_t index) {
    auto n = static_cast<std::int64_t>(data.size());
    std::int64_t at = index < 0 ? index + n : index;
    if (at < 0 || at >= n) return std::unexpected(NthOutOfBounds{index, data.size()});
    return data[static_cast<std::size_t>(at)];
}

}  // namespace qel::qel_functions::evaluation

namespace qel::qel_functions::evaluation {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace mem = various::memory;

namespace {

// An integer key of any width; one beyond 64 bits stands for a position outside any value.
std::optional<std::int64_t> integer_key(const Any0_& key) {
    auto i = key.to_Int();
    if (!i) return std::nullopt;
    if (auto v = layout_types::into_i64(key)) return *v;
    // Beyond the signed 64-bit range: its sign is all that matters.
    const std::uint8_t* b = i->payload.data() + 1;
    if (i->which() == layout_types::IntMember::UInt64) return INT64_MAX;
    return (b[15] & 0x80) ? INT64_MIN : INT64_MAX;
}

// A bound of a slice value: Nil for none, an integer of up to 64 bits, else the failure text.
std::expected<std::optional<std::int64_t>, std::string> slice_bound(const std::optional<Any0_>& v) {
    if (!v || v->variant() == Any0Variant::Nil) return std::optional<std::int64_t>{};
    if (auto i = layout_types::into_i64(*v)) return std::optional<std::int64_t>{*i};
    if (v->to_Int()) return std::unexpected(std::string("slice bounds must fit a signed 64-bit integer"));
    return std::unexpected(std::string("slice indices must be integers or None"));
}

// The start, stop and step of a slice value (header 47/3 followed by an array of three values).
std::expected<std::array<std::optional<std::int64_t>, 3>, std::string> slice_value_parts(const Any0_& key) {
    const std::uint8_t* p = *key.ptr_to_data();
    auto array = layout_types::qel_value_from_pointer_no_copy(p + 2).narrow<layout_types::Array_>();
    if (!array) return std::unexpected(std::string("a slice value holds no array of bounds"));
    layout_types::ArrayIterator it = array->into_iter();
    std::array<std::optional<std::int64_t>, 3> out;
    for (auto& part : out) {
        auto bound = slice_bound(it.next());
        if (!bound) return std::unexpected(bound.error());
        part = *bound;
    }
    return out;
}

Any0_ placed(const std::vector<std::uint8_t>& encoding) {
    return layout_types::qel_value_from_pointer_no_copy(layout_types::copy_to_shelf(encoding));
}

}  // namespace

std::expected<SliceBounds, std::string> normalise_slice(std::int64_t count, std::optional<std::int64_t> start,
                                                        std::optional<std::int64_t> stop,
                                                        std::optional<std::int64_t> step) {
    const std::int64_t s = step.value_or(1);
    if (s == 0) return std::unexpected(std::string("slice step cannot be zero"));
    // Bounds past either end settle where the interpreter's rule puts them.
    auto adjust = [&](std::optional<std::int64_t> bound, std::int64_t if_absent) {
        if (!bound) return if_absent;
        std::int64_t b = *bound;
        if (b < 0) {
            b = b < -count ? (s < 0 ? -1 : 0) : b + count;
        } else if (b >= count) {
            b = s < 0 ? count - 1 : count;
        }
        return b;
    };
    return SliceBounds{adjust(start, s < 0 ? count - 1 : 0), adjust(stop, s < 0 ? -1 : count), s};
}

Any0_ evaluation_error(std::string_view what) {
    return Any0_::from(mem::build_error_without_uid("EvaluationError", "what", what));
}

std::expected<Any0_, std::string> get_item(const Any0_& collection, const Any0_& key) {
    auto text = collection.narrow<layout_types::String_>();
    auto blob = collection.narrow<layout_types::Bytes_>();
    if (text || blob) {
        if (auto index = integer_key(key)) {
            if (text) {
                auto cp = string_code_point_at(text->as_str(), *index);
                if (!cp) return std::unexpected(std::string(union_types::kStringIndexOutOfRange));
                return layout_types::to_any0(layout_types::String_::new_(*cp));
            }
            auto b = bytes_nth(blob->data_as_bytes(), *index);
            if (!b) return std::unexpected(b.error().message(layout_types::debug_form(collection)));
            const std::uint8_t one[1] = {*b};
            return Any0_::from(*layout_types::BytesShort_::new_(one));
        }
        if (key.variant() == Any0Variant::PySlice) {
            // A slice that cannot be applied comes back as an error value, not a failure.
            auto parts = slice_value_parts(key);
            if (!parts) return evaluation_error(parts.error());
            const auto& [start, stop, step] = *parts;
            if (text) {
                std::string_view t = text->as_str();
                auto bounds = normalise_slice(static_cast<std::int64_t>(various::grapheme_count(t)), start, stop, step);
                if (!bounds) return evaluation_error(bounds.error());
                return placed(strings::slice_string_encoded(t, bounds->start, bounds->stop, bounds->step));
            }
            auto data = blob->data_as_bytes();
            auto bounds = normalise_slice(static_cast<std::int64_t>(data.size()), start, stop, step);
            if (!bounds) return evaluation_error(bounds.error());
            return placed(bytes::slice_bytes_encoded(data, bounds->start, bounds->stop, bounds->step));
        }
    }
    return evaluation_error("get_item is not implemented for the given types: " + layout_types::debug_form(collection) +
                            ", " + layout_types::debug_form(key));
}

}  // namespace qel::qel_functions::evaluation
