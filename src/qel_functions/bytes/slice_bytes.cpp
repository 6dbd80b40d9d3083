#include "qel_functions/bytes/slice_bytes.hpp"

#include "qel_functions/slice_positions.hpp"
#include "union_types/type_bytes.hpp"

namespace qel::qel_functions::bytes {

ValueBytes slice_bytes(ValueBytes data, std::int64_t start, std::int64_t end) {
    auto [from, to] = normalise_slice_range(static_cast<std::int64_t>(data.size()), start, end);
    return data.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::vector<std::uint8_t> slice_bytes_stepped(ValueBytes data, std::int64_t start, std::int64_t stop,
                                              std::int64_t step) {
    std::vector<std::uint8_t> out;
    for_each_slice_position(static_cast<std::int64_t>(data.size()), start, stop, step,
                            [&](std::int64_t i) { out.push_back(data[static_cast<std::size_t>(i)]); });
    return out;
}

std::vector<std::uint8_t> slice_bytes_encoded(ValueBytes data, std::int64_t start, std::int64_t stop,
                                              std::int64_t step) {
    if (step == 1) return union_types::encode_bytes_short_or_long(slice_bytes(data, start, stop));
    return union_types::encode_bytes_short_or_long(slice_bytes_stepped(data, start, stop, step));
}

}  // namespace qel::qel_functions::bytes
