// nth: the element of an array, the code point of a text or the byte of a byte string at an
// index, a negative index counting from the end. Other operations (the set union, the path
// readers) call the array method directly.
#include "qel_functions/sequences/nth.hpp"

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "qel_functions/operation_arguments.hpp"

namespace qel::qel_functions::sequences {

using namespace layout_types;

Any0_ nth(const Array_& a, std::int64_t n) {
    const Any0_ v = to_any0(a);
    std::optional<Any0_> found;
    switch (a.which()) {
    // The contiguous forms resolve a negative index in one walk, without counting first.
    case ArrayMember::Array1: found = v.as<Array1_>()->nth(n); break;
    case ArrayMember::Array2: found = v.as<Array2_>()->nth(n); break;
    default: {
        const std::uint64_t len = a.length();
        const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        if (n < 0 ? magnitude > len : magnitude >= len) break;
        const std::uint64_t at = n < 0 ? len - magnitude : magnitude;
        if (auto x = v.as<Array3_>()) found = x->get(at);
        else if (auto y = v.as<Array4_>()) found = y->get(at);
        else found = v.as<Array5_>()->get(at);
    }
    }
    if (!found) panic("index out of bounds");
    return *found;
}

String_ nth(const String_& s, std::int64_t n) {
    const std::string_view text = s.as_str();
    auto cp = evaluation::string_code_point_at(text, n);
    if (!cp)
        panic(fmt::format("index {} out of bounds in `nth` for String: {} (has {} code points)", n,
                          debug_form(to_any0(s)), code_point_count(text)));
    return String_::new_(*cp);
}

BytesShort_ nth(const Bytes_& b, std::int64_t n) {
    auto byte = evaluation::bytes_nth(b.data_as_bytes(), n);
    if (!byte) panic(byte.error().message(debug_form(to_any0(b))));
    const std::uint8_t one[1] = {*byte};
    return bytes_short(one);
}

}  // namespace qel::qel_functions::sequences

namespace seq = qel::qel_functions::sequences;
using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(nth, 62d0ca213952ffab0542, 229967dbc5612763875d, Any0_, (Array_, data_flow_arg), (Int_, n)) {
    return seq::nth(data_flow_arg, signed_64(n));
}
QEL_COMPILED_METHOD(nth, 62d0ca213952ffab0542, 53866c2387259e7deb56, String_, (String_, data_flow_arg), (Int_, n)) {
    return seq::nth(data_flow_arg, signed_64(n));
}
QEL_COMPILED_METHOD(nth, 62d0ca213952ffab0542, 13abf891da57bd8ee634, BytesShort_, (Bytes_, b), (Int_, n)) {
    return seq::nth(b, signed_64(n));
}
