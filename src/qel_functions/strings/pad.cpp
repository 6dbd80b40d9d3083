// pad_left and pad_right: a text filled up to a length with a repeated padding text. The length
// compares with the text's UTF-8 bytes while the fill counts the padding's characters, so text
// beyond ASCII comes out shorter in characters than asked; kept so, callers rely on it.
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/strings/text_values.hpp"
#include "various/memory/builders.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

std::uint64_t desired_of(const Int_& n) {
    try {
        return qel::qel_functions::unsigned_64(n);
    } catch (const qel::Panic&) {
        qel::panic("desired_length must be a positive integer");
    }
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

String_ pad(const String_& x, const Int_& desired_length, const String_& padding, bool left) {
    const std::uint64_t desired = desired_of(desired_length);
    const std::string_view text = x.as_str(), pad_text = padding.as_str();
    if (text.size() >= desired || pad_text.empty()) return x;
    // The byte offsets of the padding's characters: the fill is whole cycles of it and a prefix.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < pad_text.size();
         i += qel::qel_functions::strings::utf8_sequence_length(static_cast<unsigned char>(pad_text[i])))
        starts.push_back(i);
    const std::uint64_t fill = desired - text.size();
    const std::uint64_t cycles = fill / starts.size(), rest = fill % starts.size();
    std::uint64_t fill_bytes;
    if (__builtin_mul_overflow(cycles, pad_text.size(), &fill_bytes)) fill_bytes = std::numeric_limits<std::uint64_t>::max();
    const std::string_view prefix = pad_text.substr(0, rest == 0 ? 0 : (rest < starts.size() ? starts[rest] : pad_text.size()));
    // The whole result is reserved at once: a length too large for the shelf fails with the
    // shelf's own panic before anything is written.
    auto builder = mem::StringMut(mem::Shelf::FixedSize(saturating_add(saturating_add(fill_bytes, prefix.size()), text.size() + 9)));
    if (!left) builder = std::move(builder).push(text);
    for (std::uint64_t i = 0; i < cycles; ++i) builder = std::move(builder).push(pad_text);
    builder = std::move(builder).push(prefix);
    if (left) builder = std::move(builder).push(text);
    return std::move(builder).freeze();
}

}  // namespace

QEL_COMPILED_METHOD(pad_left, 12e913a17e9af19d1dcd, 7ecc0185a967263cc689, String_, (String_, x), (Int_, desired_length),
                    (String_, padding)) {
    return pad(x, desired_length, padding, true);
}
QEL_COMPILED_METHOD(pad_right, 6bbb58ea57a560740b4e, 8a3edf0c04f6928a5fe2, String_, (String_, x), (Int_, desired_length),
                    (String_, padding)) {
    return pad(x, desired_length, padding, false);
}
