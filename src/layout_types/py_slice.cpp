// Slice values: writing one, reading its bounds, the positions it selects and its application
// to arrays, byte strings and strings.
#include "layout_types/py_slice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "union_types/type_bytes.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace {

namespace mem = various::memory;

// A slice's readers trust its checked shape; anything else is a broken invariant.
[[noreturn]] void broken_slice() { panic("a slice value holds no array of three bounds"); }

// Element i of an array of any form, copied out of it; none past the end.
std::optional<Any0_> element_at(const Array_& array, std::uint64_t i) {
    const Any0_ a = to_any0(array);
    switch (array.which()) {
    case ArrayMember::Array1: return a.as<Array1_>()->nth(static_cast<std::int64_t>(i));
    case ArrayMember::Array2: return a.as<Array2_>()->nth(static_cast<std::int64_t>(i));
    case ArrayMember::Array3: return a.as<Array3_>()->get(i);
    case ArrayMember::Array4: return a.as<Array4_>()->get(i);
    case ArrayMember::Array5: return a.as<Array5_>()->get(i);
    }
    panic("internal error: entered unreachable code");
}

Any0_ bound_at(const PySlice_& slice, std::uint64_t i) {
    auto v = element_at(slice.inner(), i);
    if (!v) broken_slice();
    return *v;
}

// A bound as a number: nil is absent; an integer of any width that fits 64 signed bits counts.
std::expected<std::optional<std::int64_t>, std::string> bound(const Any0_& v, std::string_view name) {
    if (v.variant() == Any0Variant::Nil) return std::optional<std::int64_t>{};
    if (auto i = into_i64(v)) return std::optional<std::int64_t>{*i};
    return std::unexpected(fmt::format("slice {} must be an integer or nil", name));
}

// A negative bound counts from the end; then it is held inside [lowest, highest].
std::int64_t clamp_bound(std::int64_t x, std::int64_t length, std::int64_t lowest, std::int64_t highest) {
    if (x < 0) x += length;  // x < 0 <= length: no overflow
    return std::clamp(x, lowest, highest);
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

PySlice_ PySlice_::new_(const Any0_& start, const Any0_& stop, const Any0_& step) {
    const std::array<Any0_, 3> bounds = {start, stop, step};
    // The header, then the array of bounds written long and turned short when it is small.
    auto h = mem::BufMut(mem::Shelf::Default).push_raw(std::array<std::uint8_t, 2>{47, 3}).append(bounds).freeze();
    return at(stored_address(h.data()));
}

Array_ PySlice_::inner() const {
    auto array = qel_value_from_pointer_no_copy(ptr() + 2).narrow<Array_>();
    if (!array) broken_slice();
    return *array;
}

Any0_ PySlice_::start() const { return bound_at(*this, 0); }
Any0_ PySlice_::stop() const { return bound_at(*this, 1); }
Any0_ PySlice_::step() const { return bound_at(*this, 2); }

std::expected<PySlice_::Positions, std::string> PySlice_::positions(std::int64_t length) const {
    length = std::max<std::int64_t>(length, 0);
    // The step first: a zero step is named even when the other bounds are no integers.
    auto step_bound = bound(step(), "step");
    if (!step_bound) return std::unexpected(std::move(step_bound.error()));
    const std::int64_t s = step_bound->value_or(1);
    if (s == 0) return std::unexpected(std::string("slice step cannot be zero"));
    auto start_bound = bound(start(), "start");
    if (!start_bound) return std::unexpected(std::move(start_bound.error()));
    auto stop_bound = bound(stop(), "stop");
    if (!stop_bound) return std::unexpected(std::move(stop_bound.error()));
    Positions out;
    out.step = s;
    if (s > 0) {
        out.first = *start_bound ? clamp_bound(**start_bound, length, 0, length) : 0;
        const std::int64_t end = *stop_bound ? clamp_bound(**stop_bound, length, 0, length) : length;
        // Every position lies in [0, length): counting them cannot overflow, where stepping past
        // the last one could.
        if (out.first < end)
            out.count = (static_cast<std::uint64_t>(end - out.first) - 1) / static_cast<std::uint64_t>(s) + 1;
    } else {
        out.first = *start_bound ? clamp_bound(**start_bound, length, -1, length - 1) : length - 1;
        const std::int64_t end = *stop_bound ? clamp_bound(**stop_bound, length, -1, length - 1) : -1;
        const std::uint64_t magnitude = static_cast<std::uint64_t>(-(s + 1)) + 1;  // |s|, also for INT64_MIN
        if (out.first > end) out.count = (static_cast<std::uint64_t>(out.first - end) - 1) / magnitude + 1;
    }
    return out;
}

std::expected<std::vector<std::int64_t>, std::string> PySlice_::indices(std::int64_t length) const {
    auto p = positions(length);
    if (!p) return std::unexpected(std::move(p.error()));
    std::vector<std::int64_t> out;
    out.reserve(p->count);
    for (std::uint64_t k = 0; k < p->count; ++k) out.push_back(p->at(k));
    return out;
}

std::pair<std::string, bool> PySlice_::pretty_print(std::size_t, bool) const {
    return {fmt::format("slice({}, {}, {})", start().repr(), stop().repr(), step().repr()), false};
}

std::uint64_t string_code_point_count(const String_& text) {
    const std::string_view t = text.as_str();
    return static_cast<std::uint64_t>(std::count_if(t.begin(), t.end(), [](char c) { return !is_continuation(c); }));
}

std::expected<Any0_, std::string> slice_value(const Any0_& value, const PySlice_& slice) {
    if (auto array = value.narrow<Array_>()) {
        auto p = slice.positions(static_cast<std::int64_t>(array->length()));
        if (!p) return std::unexpected(std::move(p.error()));
        // The selected elements are gathered before the builder takes the shelf. The contiguous
        // forms are walked once for their element addresses rather than from the start for each.
        std::vector<Any0_> picked;
        picked.reserve(p->count);
        if (auto walk = array->iter_ptr()) {
            std::vector<const std::uint8_t*> at;
            while (auto e = walk->next()) at.push_back(*e);
            for (std::uint64_t k = 0; k < p->count; ++k) {
                const auto i = static_cast<std::uint64_t>(p->at(k));
                if (i >= at.size()) return std::unexpected(fmt::format("Normalized slice index {} was outside the Array", i));
                picked.push_back(qel_value_from_pointer_no_copy(at[i]));
            }
        } else {
            for (std::uint64_t k = 0; k < p->count; ++k) {
                const auto i = static_cast<std::uint64_t>(p->at(k));
                auto e = element_at(*array, i);
                if (!e) return std::unexpected(fmt::format("Normalized slice index {} was outside the Array", i));
                picked.push_back(*e);
            }
        }
        mem::ArrayMut_ builder = mem::ArrayMut(mem::Shelf::Default);
        for (const Any0_& e : picked) builder = std::move(builder).append(e);
        return to_any0(std::move(builder).freeze());
    }
    if (auto bytes = value.narrow<Bytes_>()) {
        const ValueBytes data = bytes->data_as_bytes();
        auto p = slice.positions(static_cast<std::int64_t>(data.size()));
        if (!p) return std::unexpected(std::move(p.error()));
        std::vector<std::uint8_t> out;
        out.reserve(p->count);
        for (std::uint64_t k = 0; k < p->count; ++k) out.push_back(data[static_cast<std::size_t>(p->at(k))]);
        return to_any0(union_types::to_Bytes(out));
    }
    if (auto text = value.narrow<String_>()) {
        const std::string_view t = text->as_str();
        std::string out;
        if (is_ascii(t)) {
            // One byte per code point: the positions are byte offsets.
            auto p = slice.positions(static_cast<std::int64_t>(t.size()));
            if (!p) return std::unexpected(std::move(p.error()));
            out.reserve(p->count);
            for (std::uint64_t k = 0; k < p->count; ++k) out.push_back(t[static_cast<std::size_t>(p->at(k))]);
        } else {
            std::vector<std::size_t> starts;
            for (std::size_t i = 0; i < t.size(); ++i)
                if (!is_continuation(t[i])) starts.push_back(i);
            auto p = slice.positions(static_cast<std::int64_t>(starts.size()));
            if (!p) return std::unexpected(std::move(p.error()));
            for (std::uint64_t k = 0; k < p->count; ++k) {
                const auto i = static_cast<std::size_t>(p->at(k));
                const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : t.size();
                out.append(t.substr(starts[i], end - starts[i]));
            }
        }
        return to_any0(String_::new_(out));
    }
    return std::unexpected("Slicing is not supported for container value: " + debug_form(value));
}

}  // namespace qel::layout_types
