// What the shared check of outside bytes asks of an entity table; kept apart from the table's
// builder and readers so that the decoder's fuzz target links it alone.
#include <cstring>

#include "layout_types/entity_table.hpp"

namespace qel::layout_types::entity_table {

namespace {

std::uint64_t read_u32(const std::uint8_t* p) noexcept {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

std::optional<std::uint64_t> value_size_within(ValueBytes b, std::uint64_t at, std::uint64_t end) {
    if (at >= end || end > b.size()) return std::nullopt;
    auto n = checked_size_of_value(b.subspan(at, end - at));
    if (!n) return std::nullopt;
    return *n;
}

}  // namespace

std::expected<std::vector<std::pair<std::size_t, std::size_t>>, std::string> entity_table_parts(ValueBytes b) {
    if (b.size() < 22) return std::unexpected(std::string("entity table is shorter than its fixed header"));
    const std::uint64_t rdo = read_u32(b.data() + 8);
    if (rdo >= b.size()) return std::unexpected(std::string("entity table row data offset is outside the value"));
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    // Directory, schema, next local id and the sections lie one after another up to the rows.
    std::uint64_t at = 12;
    while (at < rdo) {
        auto n = value_size_within(b, at, rdo);
        if (!n || *n == 0) return std::unexpected(std::string("entity table section runs past the row data"));
        parts.emplace_back(at, at + *n);
        at += *n;
    }
    auto n = value_size_within(b, rdo, b.size());
    if (!n || rdo + *n != b.size() || b[rdo] != 42 || b[rdo + 1] != 33)
        return std::unexpected(std::string("entity table row data is not an Array5 filling the value"));
    parts.emplace_back(rdo, b.size());
    return parts;
}

}  // namespace qel::layout_types::entity_table
