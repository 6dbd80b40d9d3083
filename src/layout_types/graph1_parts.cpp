// The structure of a Graph1 value from outside, apart from graph1.cpp so that the checked
// decoder's fuzz target links it alone: the blocks tile the region up to the one terminator, and
// every relation end, list element, edge-list entry and next link names the start of a block of
// the right kind. The value blocks are only sized here; the shared check looks into each.
#include <fmt/format.h>

#include <cstring>

#include "layout_types/graph1.hpp"
#include "layout_types/layout_handle.hpp"

namespace qel::layout_types {
namespace {

template <class T>
T read_le(const std::uint8_t* p) noexcept {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class... A>
std::unexpected<std::string> refuse(fmt::format_string<A...> f, A&&... a) {
    return std::unexpected(fmt::format(f, std::forward<A>(a)...));
}

struct EdgeListView {
    std::uint32_t n;
    const std::uint8_t* rmd;
    const std::uint8_t* index;
    std::uint32_t next;
};

// Only kinds 101 and 102 reach here: the walk refuses the others.
EdgeListView edge_list_at(const std::uint8_t* graph, Offset list) {
    const std::uint8_t* p = graph + list;
    if (p[0] == 101) {
        const std::uint32_t n = p[1];
        return {n, p + 2, p + 2 + n, read_le<std::uint32_t>(p + 2 + 5 * n)};
    }
    const std::uint32_t n = read_le<std::uint32_t>(p + 1);
    return {n, p + 5, p + 5 + n, read_le<std::uint32_t>(p + 5 + 5 * std::uint64_t{n})};
}

}  // namespace

std::expected<std::vector<std::pair<std::size_t, std::size_t>>, std::string> graph1_parts(ValueBytes b) {
    if (b.size() < 42 || b[0] != 56) return refuse("a Graph1 value needs its header, length, hash and terminator");
    if (read_le<std::uint64_t>(b.data() + 1) != b.size() - 9) return refuse("the Graph1 length does not match its bytes");
    if (b.back() != 0) return refuse("a Graph1 value must end with its terminator");
    const Offset end = b.size() - 1;
    std::vector<std::uint8_t> start_code(b.size(), 0);  // 0: no block starts here
    std::vector<std::pair<std::size_t, std::size_t>> values;
    Offset at = kFirstBlock;
    while (at < end) {
        const std::uint8_t code = b[at];
        const Offset room = end - at;
        std::uint64_t size = 0;
        switch (code) {
        case 0: return refuse("a Graph1 value has a zero byte at offset {} before its end", at);
        case 1:
        case 251: size = 1; break;
        case 2: size = room >= 2 ? b[at + 1] : 0; break;
        case 3: size = room >= 9 ? read_le<std::uint64_t>(b.data() + at + 1) : 0; break;
        case 101: size = room >= 2 ? 5 * std::uint64_t{b[at + 1]} + 6 : 0; break;
        case 102:
        case 126: size = room >= 5 ? 5 * std::uint64_t{read_le<std::uint32_t>(b.data() + at + 1)} + (code == 102 ? 9 : 5) : 0; break;
        case 110: size = 10; break;
        case 120: size = 14; break;
        default: {
            if (!is_value_block(code)) return refuse("invalid Graph1 block header byte {} at offset {}", code, at);
            auto checked = checked_size_of_value(b.subspan(at, room));
            if (!checked) return refuse("the value at offset {} of a Graph1 value: {}", at, checked.error());
            size = *checked;
            values.emplace_back(at, at + size);
        }
        }
        if (size == 0 || size > room) return refuse("a Graph1 block at offset {} runs past the end of its value", at);
        start_code[at] = code;
        at += size;
    }
    auto names = [&](Offset from, std::int64_t rel, auto&& accepts) {
        const std::int64_t target = static_cast<std::int64_t>(from) + rel;
        return target >= static_cast<std::int64_t>(kFirstBlock) && target < static_cast<std::int64_t>(end) &&
               start_code[target] != 0 && accepts(start_code[target]);
    };
    auto atom = [](std::uint8_t c) { return !is_filler_code(c); };
    for (Offset s = kFirstBlock; s < end; ++s) {
        const std::uint8_t code = start_code[s];
        if (code == 120) {
            for (Offset field : {s + 6, s + 10})
                if (!names(s, read_le<std::int32_t>(b.data() + field), atom))
                    return refuse("the relation at offset {} of a Graph1 value names no atom", s);
        } else if (code == 126) {
            const std::uint32_t n = read_le<std::uint32_t>(b.data() + s + 1);
            for (std::uint32_t i = 0; i < n; ++i)
                if (!names(s, read_le<std::int32_t>(b.data() + s + 5 + n + 4 * std::uint64_t{i}), atom))
                    return refuse("the list at offset {} of a Graph1 value names no atom", s);
        } else if (code == 101 || code == 102) {
            const EdgeListView l = edge_list_at(b.data(), s);
            for (std::uint32_t i = 0; i < l.n; ++i) {
                const std::uint8_t status = l.rmd[i];
                if (status != 1 && status != 2 && status != 3) continue;
                const auto want = status == 3 ? std::uint8_t{126} : std::uint8_t{120};
                if (!names(s, read_le<std::int32_t>(l.index + 4 * std::uint64_t{i}), [&](std::uint8_t c) { return c == want; }))
                    return refuse("the edge list at offset {} of a Graph1 value names no {}", s,
                                       status == 3 ? "list" : "relation");
            }
            if (l.next != 0 && !names(s, l.next, [](std::uint8_t c) { return c == 101 || c == 102; }))
                return refuse("the edge list at offset {} of a Graph1 value links to no edge list", s);
        }
    }
    return values;
}

}  // namespace qel::layout_types
