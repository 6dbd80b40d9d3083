// What the shared check of outside bytes asks of a multi-index table; kept apart from the
// table's builder and readers so that the decoder's fuzz target links it alone.
#include <fmt/format.h>

#include <cstring>

#include "layout_types/layout_handle.hpp"
#include "layout_types/multi_index_table.hpp"

namespace qel::layout_types {

namespace {

std::uint64_t read_u32(const std::uint8_t* p) noexcept {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

std::expected<MitParts, std::string> mit_parts(ValueBytes bytes) {
    const std::size_t n = bytes.size();
    const std::uint8_t* p = bytes.data();
    if (n < 12) return std::unexpected(fmt::format("MultiIndexTable requires at least 12 bytes, received {}", n));
    const std::uint64_t rdo = read_u32(p + 8);
    if (rdo < 12 || rdo >= n) return std::unexpected(fmt::format("MultiIndexTable row_data_offset {} lies outside the value", rdo));
    if (p[12] != 82 || (rdo > 13 && p[13] != 3))
        return std::unexpected(std::string("MultiIndexTable index directory is not a Dict3"));
    auto d = checked_size_of_value({p + 12, rdo - 12});
    if (!d) return std::unexpected("MultiIndexTable index directory: " + d.error());
    const std::size_t directory_end = 12 + *d;
    if (directory_end >= rdo) return std::unexpected(std::string("MultiIndexTable column_names lie outside the value"));
    const std::uint8_t c0 = p[directory_end];
    const bool array = c0 == 40 || c0 == 41 || (c0 == 42 && directory_end + 1 < rdo);
    if (!array) return std::unexpected(std::string("MultiIndexTable column_names is not an Array"));
    auto c = checked_size_of_value({p + directory_end, rdo - directory_end});
    if (!c) return std::unexpected("MultiIndexTable column_names: " + c.error());
    if (p[rdo] != 42 || rdo + 1 >= n || p[rdo + 1] != 33)
        return std::unexpected(std::string("MultiIndexTable rows are not an Array5"));
    auto r = checked_size_of_value({p + rdo, n - rdo});
    if (!r) return std::unexpected("MultiIndexTable rows: " + r.error());
    if (*r != n - rdo) return std::unexpected(std::string("MultiIndexTable rows do not end where the value ends"));
    return MitParts{directory_end, directory_end + *c, static_cast<std::size_t>(rdo)};
}

}  // namespace qel::layout_types
