// repack_dict3: the pair region walked once (positions and sizes only), the new dict written in
// one pass with every slot empty, then each key placed by its hash.
#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/dict3.hpp"
#include "layout_types/header_codes.hpp"
#include "qel_functions/collections/compact.hpp"
#include "qel_functions/collections/dict_shelf_copies.hpp"
#include "qel_functions/inspection/validation_support.hpp"
#include "various/memory/write.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;
using inspection::declared_size;

namespace {

struct Pair {
    std::uint64_t at;
    std::uint64_t size;
};

// The size of the value at `p` that must end within `avail` bytes; `what` names it in the failure.
std::uint64_t bounded(const std::uint8_t* p, std::uint64_t avail, const char* what) {
    auto n = declared_size(p, avail);
    if (!n) panic("💥 Unknown header code in size_of_qelvalue_at_ptr 💥");
    if (*n > avail) panic(fmt::format("Dict3 {} extends beyond the fields region", what));
    return *n;
}

std::vector<Pair> pairs_of(const std::uint8_t* p, std::uint64_t from, std::uint64_t total) {
    std::vector<Pair> pairs;
    for (std::uint64_t x = from; x < total;) {
        const std::uint8_t* at = p + x;
        const std::uint64_t left = total - x;
        if (at[0] == 1) {
            ++x;
        } else if (at[0] == 2) {
            if (left < 2) panic("Dict3 SpaceU8 block is truncated");
            if (at[1] < 2) panic("Dict3 SpaceU8 block has invalid size");
            if (at[1] > left) panic("Dict3 SpaceBlock extends beyond the fields region");
            x += at[1];
        } else if (at[0] == 3) {
            if (left < 9) panic("Dict3 SpaceU64 block is truncated");
            const std::uint64_t n = read_le_u64(at + 1);
            if (n <= 8) panic("Dict3 SpaceU64 block has invalid size");
            if (n > left) panic("Dict3 SpaceBlock extends beyond the fields region");
            x += n;
        } else {
            const std::uint64_t k = bounded(at, left, "key");
            const std::uint64_t v = bounded(at + k, left - k, "value");
            pairs.push_back({x, k + v});
            x += k + v;
        }
    }
    return pairs;
}

// Bytes needed for an offset below S.
std::uint8_t slot_width_for(std::uint64_t s) {
    std::uint8_t w = 1;
    while (w < 6 && s >= (std::uint64_t{1} << (8 * w))) ++w;
    return w;
}

}  // namespace

Dict3_ repack_dict3(const Dict3_& d) {
    const std::uint8_t* p = d.ptr();
    const std::uint64_t total = read_le_u64(p + 2);
    // The header and lookup list must lie inside the value before the pair region is read.
    if (total < 18) panic(fmt::format("Dict3 of {} bytes is shorter than its 18-byte header", total));
    const std::uint8_t bits = p[16], width = p[17];
    const unsigned __int128 start = 18 + (bits < 64 ? static_cast<unsigned __int128>(width) << bits : ~static_cast<unsigned __int128>(0) >> 1);
    if (start > total) panic(fmt::format("Dict3 lookup list of {} hash bits and {}-byte slots runs past its size of {} bytes", bits, width, total));
    const std::vector<Pair> pairs = pairs_of(p, static_cast<std::uint64_t>(start), total);

    std::uint64_t s = 0;
    for (const Pair& x : pairs) s += x.size;
    const std::uint64_t n = pairs.size();
    const std::uint64_t scaled = n * 14 / 10;
    const std::uint8_t new_bits = std::max<std::uint8_t>(2, static_cast<std::uint8_t>(std::bit_width(scaled)));
    const std::uint8_t new_width = n == 0 ? 1 : slot_width_for(s);
    const std::uint64_t slots = std::uint64_t{1} << new_bits;
    const std::uint64_t list = std::uint64_t{new_width} * slots;
    const std::uint64_t new_total = 18 + list + s;

    using namespace various::memory;
    BufferControl c = get_buffer_control(Shelf::FixedSize(new_total));
    c = write_raw(c, HeaderCode2::Dict3);
    c = write_raw(c, new_total);
    const std::uint8_t count[6] = {static_cast<std::uint8_t>(n),       static_cast<std::uint8_t>(n >> 8),
                                   static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24),
                                   static_cast<std::uint8_t>(n >> 32), static_cast<std::uint8_t>(n >> 40)};
    c = write_raw(c, std::span<const std::uint8_t>(count, 6));
    c = write_raw(c, new_bits);
    c = write_raw(c, new_width);
    c = write_raw_bytes(c, list, [&](std::uint8_t* dst) { std::memset(dst, 0xFF, list); });
    for (const Pair& x : pairs) c = write_raw(c, std::span<const std::uint8_t>(p + x.at, x.size));
    finalize_allocation(c);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(c.start);

    // ⌊n × 1.4⌋ < 2^b', so a free slot is always found.
    std::uint64_t offset = 0;
    for (const Pair& x : pairs) {
        const ValueBytes key = compact(qel_value_from_pointer_no_copy(p + x.at)).to_bytes();
        std::uint64_t i = dict3_hash_bytes(key) & (slots - 1);
        for (;;) {
            std::uint8_t* slot = out + 18 + i * new_width;
            bool empty = true;
            for (std::uint8_t j = 0; j < new_width; ++j) empty = empty && slot[j] == 0xFF;
            if (empty) {
                std::memcpy(slot, &offset, new_width);
                break;
            }
            i = (i + 1) & (slots - 1);
        }
        offset += x.size;
    }
    return Dict3_::at(out);
}

}  // namespace qel::qel_functions::collections

QEL_COMPILED_METHOD(repack_dict3, 094bd3578708225320fc, d6e37dc11ee8c0fc19a2, Dict3_, (Dict3_, original)) {
    return qel::qel_functions::collections::repack_dict3(original);
}
