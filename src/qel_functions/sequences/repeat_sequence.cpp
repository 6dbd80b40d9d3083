// repeat_sequence: a byte string, text or array repeated n times.
#include "qel_functions/sequences/repeat_sequence.hpp"

#include <cstring>
#include <limits>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::sequences {

namespace mem = various::memory;

namespace {
// The builders start with a long header: the header byte and a u64 length.
constexpr std::uint64_t kLongHeader = 9;
}  // namespace

mem::Shelf whole_result(std::uint64_t unit, std::int64_t n) {
    if (n <= 0 || unit == 0) return mem::Shelf::Default;
    std::uint64_t total;
    if (__builtin_mul_overflow(unit, static_cast<std::uint64_t>(n), &total) ||
        __builtin_add_overflow(total, kLongHeader, &total))
        total = std::numeric_limits<std::uint64_t>::max();
    return mem::Shelf::FixedSize(total);
}

// An empty payload is never pushed: a huge count of nothing must not spin.
layout_types::Bytes_ repeat_sequence(const layout_types::Bytes_& s, std::int64_t n) {
    auto builder = mem::BytesMut(whole_result(s.data_as_bytes().size(), n));
    const auto payload = s.data_as_bytes();
    if (!payload.empty())
        for (std::int64_t i = 0; i < n; ++i) builder = std::move(builder).push(payload);
    return std::move(builder).freeze();
}

layout_types::String_ repeat_sequence(const layout_types::String_& s, std::int64_t n) {
    const std::string_view text = s.as_str();
    auto builder = mem::StringMut(whole_result(text.size(), n));
    if (!text.empty())
        for (std::int64_t i = 0; i < n; ++i) builder = std::move(builder).push(text);
    return std::move(builder).freeze();
}

layout_types::Array_ repeat_sequence(const layout_types::Array_& v, std::int64_t n) {
    std::vector<layout_types::Any0_> elements;
    if (n > 0) {
        layout_types::ArrayIterator it = v.into_iter();
        while (auto e = it.next()) elements.push_back(*e);
    }
    std::uint64_t unit = 0;
    for (const auto& e : elements) unit += e.to_bytes().size();
    auto builder = mem::ArrayMut(whole_result(unit, n));
    if (!elements.empty())
        for (std::int64_t i = 0; i < n; ++i)
            for (const auto& e : elements) builder = std::move(builder).append(e);
    return std::move(builder).freeze();
}

}  // namespace qel::qel_functions::sequences

namespace {
namespace seq = qel::qel_functions::sequences;
using qel::qel_functions::signed_64;

std::int32_t int32_of(const qel::layout_types::Int32_& n) {
    std::int32_t x;
    std::memcpy(&x, n.bytes.data() + 1, sizeof x);
    return x;
}
}  // namespace

QEL_COMPILED_METHOD(repeat_sequence, ada8afc257918addc1ec, 7d5b829afc65ba35fa9a, Bytes_, (Bytes_, s), (Int_, n)) {
    return seq::repeat_sequence(s, signed_64(n));
}
QEL_COMPILED_METHOD(repeat_sequence, ada8afc257918addc1ec, c98e1a4fec450d63a378, String_, (String_, s), (Int_, n)) {
    return seq::repeat_sequence(s, signed_64(n));
}
QEL_COMPILED_METHOD(repeat_sequence, ada8afc257918addc1ec, 9e3b49caa55eceee47b6, Array_, (Array_, v), (Int_, n)) {
    return seq::repeat_sequence(v, signed_64(n));
}
QEL_COMPILED_METHOD(repeat_sequence, ada8afc257918addc1ec, 39f399e2cd7b48a24fdf, Array_, (Array_, v), (Int32_, n)) {
    return seq::repeat_sequence(v, int32_of(n));
}
