#include "qel_functions/evaluation/get_item.hpp"

#include <vector>

#include <fmt/format.h>

#include <array>
#include <climits>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/sequences/nth.hpp"
#include "various/equality.hpp"
#include "layout_types/py_slice.hpp"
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

}  // namespace

Any0_ evaluation_error(std::string_view what) {
    return Any0_::from(mem::build_error_without_uid("EvaluationError", "what", what));
}

Any0_ dict_get_item(const layout_types::Dict_& dict, const Any0_& key) {
    if (key.as<layout_types::PySlice_>())
        return evaluation_error("Slicing is not supported for container value: " +
                                layout_types::debug_form(layout_types::to_any0(dict)));
    layout_types::IteratorItemsDict1 items = dict.items();
    while (auto item = items.next())
        if (various::semantic_equal(item->first, key)) return item->second;
    return Any0_::from(mem::build_error_without_uid(
        "KeyNotFound", [&](mem::DictMut_ d) { return std::move(d).insert(std::string_view("key"), key); }));
}

std::expected<Any0_, std::string> get_item(const Any0_& collection, const Any0_& key) {
    if (auto slice = key.as<layout_types::PySlice_>()) {
        // A slice that cannot be applied comes back as an error value, not a failure.
        auto sliced = layout_types::slice_value(collection, *slice);
        if (!sliced) return evaluation_error(sliced.error());
        return *sliced;
    }
    if (auto dict = collection.narrow<layout_types::Dict_>()) return dict_get_item(*dict, key);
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
    }
    if (auto array = collection.narrow<layout_types::Array_>()) {
        if (key.to_Int()) {
            auto index = integer_key(key);
            return sequences::nth(*array, *index);
        }
    }
    if (collection.as<layout_types::EntityType_>()) panic("not yet implemented");
    return evaluation_error("get_item is not implemented for the given types: " + layout_types::debug_form(collection) +
                            ", " + layout_types::debug_form(key));
}

}  // namespace qel::qel_functions::evaluation
