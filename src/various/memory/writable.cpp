#include "various/memory/writable.hpp"

#include <cctype>

namespace qel::various::memory {

std::uint64_t finish_short_form(std::uint64_t first, std::uint64_t current, std::uint8_t long_code,
                                std::uint8_t short_code) noexcept {
    auto* p = reinterpret_cast<std::uint8_t*>(first);
    const std::uint64_t n = current - first - 9;
    if (n >= 256) {
        p[0] = long_code;
        std::memcpy(p + 1, &n, 8);
        return n + 9;
    }
    p[0] = short_code;
    p[1] = static_cast<std::uint8_t>(n);
    std::memmove(p + 2, p + 9, n);
    std::memset(p + 2 + n, 0, 7);
    return n + 2;
}

namespace detail {

WriteResult write_length_prefixed(std::uint8_t short_code, const std::uint8_t* p, std::uint64_t n, BufferControl bc) {
    const DataShift before = bc.total_data_shift;
    const std::uint64_t head = length_prefix_size(n);
    make_room(bc, head + n);
    std::uint8_t* d = bc.current_ptr();
    if (head == 2) {
        d[0] = short_code;
        d[1] = static_cast<std::uint8_t>(n);
    } else if (head == 3) {
        d[0] = short_code + 1;
        const auto len = static_cast<std::uint16_t>(n);
        std::memcpy(d + 1, &len, 2);
    } else {
        d[0] = short_code + 2;
        std::memcpy(d + 1, &n, 8);
    }
    if (n) std::memcpy(d + head, p, n);
    return WriteResult{head + n, bc.total_data_shift - before, bc.end};
}

}  // namespace detail

std::string overlap_head_for(layout_types::Any0Variant layout, bool borrowed) {
    std::string_view name = layout_types::kLayouts[static_cast<std::size_t>(layout)].name;
    std::string module;  // the layout's module: its name in snake case
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (std::isupper(static_cast<unsigned char>(c)) && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1])))
            module += '_';
        module += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string head = "⚠️ OVERLAP: type=";
    if (borrowed) head += '&';
    head += "qel::layout_types::" + module + "::" + std::string(name) + "_";
    return head;
}

std::string overlap_head_for_union(std::string_view union_name, bool borrowed) {
    std::string module = "type_";
    for (char c : union_name.substr(0, union_name.size() - 1))
        module += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string head = "⚠️ OVERLAP: type=";
    if (borrowed) head += '&';
    head += "qel::union_types::" + module + "::" + std::string(union_name);
    return head;
}

WriteResult write_to_buf(const layout_types::Any0_& v, BufferControl bc) {
    return write_with_strategy(bc, [&] {
        auto b = v.to_bytes();
        return std::pair{b.data(), b.size()};
    }, "⚠️⚠️ OVERLAP: type=Any0_");
}

}  // namespace qel::various::memory
