// repeat_sequence: a byte string, text or array repeated n times.
#include "qel_functions/sequences/repeat_sequence.hpp"

#include <cstring>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::sequences {

namespace mem = various::memory;

// An empty payload is never pushed: a huge count of nothing must not spin.
layout_types::Bytes_ repeat_sequence(const layout_types::Bytes_& s, std::int64_t n) {
    auto builder = mem::BytesMut(mem::Shelf::Default);
    const auto payload = s.data_as_bytes();
    if (!payload.empty())
        for (std::int64_t i = 0; i < n; ++i) builder = std::move(builder).push(payload);
    return std::move(builder).freeze();
}

layout_types::String_ repeat_sequence(const layout_types::String_& s, std::int64_t n) {
    auto builder = mem::StringMut(mem::Shelf::Default);
    const std::string_view text = s.as_str();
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
    auto builder = mem::ArrayMut(mem::Shelf::Default);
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
