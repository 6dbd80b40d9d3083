#include "qel_functions/rendering/text_width.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "various/graphemes.hpp"

namespace qel::qel_functions::rendering {
namespace {

struct Range {
    char32_t first, last;
};

constexpr std::array<Range, 8> kWide = {{{0x1100, 0x115F},
                                         {0x2600, 0x27BF},
                                         {0x2E80, 0x9FFF},
                                         {0xAC00, 0xD7AF},
                                         {0xF900, 0xFAFF},
                                         {0xFE10, 0xFE1F},
                                         {0x1F1E0, 0x1F1FF},
                                         {0x1F300, 0x1FAFF}}};
constexpr Range kBoxDrawing{0x2500, 0x257F};

bool in(const Range& r, char32_t c) noexcept { return c >= r.first && c <= r.last; }

bool is_wide(char32_t c) noexcept {
    return std::any_of(kWide.begin(), kWide.end(), [c](const Range& r) { return in(r, c); });
}

// Decodes the code point at `i` of valid UTF-8 (texts come from string values) and advances.
char32_t next_code_point(std::string_view s, std::size_t& i) noexcept {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    for (; extra > 0 && i < s.size(); --extra, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

bool is_ascii(std::string_view s) noexcept {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Walks the clusters, handing each to `f` with its byte offset; `f` returns false to stop.
template <class F>
void for_each_cluster(std::string_view text, F&& f) {
    various::GraphemeBreaks breaks(text);
    std::size_t start = 0;
    while (auto end = breaks.next()) {
        if (!f(start, text.substr(start, *end - start))) return;
        start = *end;
    }
}

}  // namespace

std::uint64_t cluster_width(std::string_view cluster) noexcept {
    if (cluster.empty()) return 0;
    std::size_t i = 0;
    const char32_t first = next_code_point(cluster, i);
    if (in(kBoxDrawing, first)) return 1;
    if (is_wide(first)) return 2;
    while (i < cluster.size())
        if (is_wide(next_code_point(cluster, i))) return 2;
    return 1;
}

std::uint64_t visible_length(std::string_view text) {
    if (is_ascii(text)) {
        // Each byte is a cluster of one column, except that "\r\n" is one cluster.
        std::uint64_t n = text.size();
        for (std::size_t i = 1; i < text.size(); ++i)
            if (text[i] == '\n' && text[i - 1] == '\r') --n;
        return n;
    }
    std::uint64_t n = 0;
    for_each_cluster(text, [&](std::size_t, std::string_view c) {
        n += cluster_width(c);
        return true;
    });
    return n;
}

std::string pad_to_visible_width(std::string_view text, std::uint64_t width) {
    std::string out(text);
    const std::uint64_t w = visible_length(text);
    if (w < width) out.append(width - w, ' ');
    return out;
}

std::string_view clip_to_visible_width(std::string_view text, std::uint64_t width) {
    std::uint64_t used = 0;
    std::size_t cut = text.size();
    for_each_cluster(text, [&](std::size_t at, std::string_view c) {
        const std::uint64_t w = cluster_width(c);
        if (used + w > width) {
            cut = at;
            return false;
        }
        used += w;
        return true;
    });
    return text.substr(0, cut);
}

std::string fit_to_visible_width(std::string_view text, std::uint64_t width) {
    if (visible_length(text) <= width) return pad_to_visible_width(text, width);
    return pad_to_visible_width(clip_to_visible_width(text, width), width);
}

std::uint64_t max_line_width(std::string_view text) {
    std::uint64_t m = 0;
    for (std::string_view line : split_line_feeds(text)) m = std::max(m, visible_length(line));
    return m;
}

std::vector<std::string_view> split_line_feeds(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) break;
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string_view> iterate_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t end = nl;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = nl + 1;
    }
    return lines;
}

}  // namespace qel::qel_functions::rendering
