// chunk_into: consecutive chunks of the given sizes, taken from one walk over the input. A chunk
// that finds the input exhausted is written with what it got and is the last; input left over
// when the sizes end is dropped.
#include <cstdint>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace {

constexpr const char* kNotIntegers = "the 'sizes' array in the 'chunk_into' function may only contain integers.";
constexpr const char* kNotPositive =
    "the 'sizes' array in the 'chunk_into' function may only contain positive integers.";

// Unsigned widths as they are, signed ones when not negative, an Int128 up to 2^64 - 1.
std::uint64_t chunk_size(const qel::layout_types::Any0_& size) {
    const auto n = size.narrow<qel::layout_types::Int_>();
    if (!n) qel::panic(kNotIntegers);
    const __int128 x = n->to_i128();
    if (x < 0 || x > static_cast<__int128>(UINT64_MAX)) qel::panic(kNotPositive);
    return static_cast<std::uint64_t>(x);
}

}  // namespace

QEL_COMPILED_METHOD(chunk_into, 1550ea2cb6243420b6c0, 7f10e2c9becd5f87e316, Array_, (Array_, data_flow_arg), (Array_, sizes)) {
    namespace mem = qel::various::memory;
    using qel::layout_types::Any0_;
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    qel::layout_types::ArrayIterator input = data_flow_arg.into_iter(), wanted = sizes.into_iter();
    while (auto size = wanted.next()) {
        const std::uint64_t m = chunk_size(*size);
        std::vector<Any0_> chunk;
        bool exhausted = false;
        for (std::uint64_t k = 0; k < m; ++k) {
            auto e = input.next();
            if (!e) {
                exhausted = true;
                break;
            }
            chunk.push_back(*e);
        }
        builder = std::move(builder).append(chunk);
        if (exhausted) break;
    }
    return std::move(builder).freeze();
}
