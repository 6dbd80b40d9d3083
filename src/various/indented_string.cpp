#include "various/indented_string.hpp"

#include <vector>

#include <fmt/format.h>

namespace qel::various {

namespace {

bool only_spaces(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Lines as text lines are read: a carriage return before a line feed belongs to the break, and a
// line feed at the very end starts no further line.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        std::string_view line = text.substr(from, lf - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        from = lf + 1;
    }
    return lines;
}

// Each marker directly before a line feed joins the two lines and takes all the leading spaces
// of the second with it.
std::string join_marked_lines(std::string_view indented, std::string_view marker) {
    std::string text(indented);
    const std::string join = std::string(marker) + "\n";
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(join, from);
        if (at == std::string::npos) break;
        std::size_t end = at + join.size();
        while (end < text.size() && text[end] == ' ') ++end;
        text.erase(at, end - at);
        // A new occurrence can only begin where the joined text meets: at most a marker's
        // length before the join.
        from = at >= marker.size() ? at - marker.size() : 0;
    }
    return text;
}

}  // namespace

std::expected<std::string, std::string> parse_indented_string(std::string_view indented,
                                                              std::optional<std::string_view> linebreak) {
    std::size_t last_lf = indented.rfind('\n');
    std::string_view closing = last_lf == std::string_view::npos ? indented : indented.substr(last_lf + 1);
    if (!only_spaces(closing)) return std::unexpected("only spaces allowed after the very last line break");
    const std::size_t width = closing.size();

    std::string joined = linebreak ? join_marked_lines(indented, *linebreak) : std::string(indented);
    std::vector<std::string_view> lines = text_lines(joined);
    if (lines.empty()) return std::unexpected("Input string should have at least 1 line");

    // Lines keep their numbers in the split text whichever are dropped.
    std::size_t first = lines.front().empty() ? 1 : 0;
    std::size_t last = lines.size();
    if (width > 0 && last > first) --last;

    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        std::string_view line = lines[i];
        if (i > first) out.push_back('\n');
        if (line.size() >= width && only_spaces(line.substr(0, width))) {
            out.append(line.substr(width));
        } else if (!only_spaces(line)) {
            return std::unexpected(fmt::format("Line {} has less indentation than the closing line.", i + 1));
        }
    }
    return out;
}

}  // namespace qel::various
