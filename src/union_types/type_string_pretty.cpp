#include "union_types/type_string_pretty.hpp"

#include <algorithm>

#include "various/graphemes.hpp"

namespace qel::union_types {

namespace {

constexpr std::size_t kLineLimit = 80;
constexpr std::size_t kLongestMarker = 79;

std::string spaces(std::size_t indentation) { return std::string(2 * indentation, ' '); }

bool contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// The longest run of backslashes in the text: every shorter run occurs too.
std::size_t longest_backslash_run(std::string_view text) {
    std::size_t best = 0, run = 0;
    for (char c : text) {
        run = c == '\\' ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

std::string double_backslashes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        out.push_back(c);
        if (c == '\\') out.push_back('\\');
    }
    return out;
}

// Between triple single quotes, when the body holds both kinds of triple quote: an escaped
// quote gets its own backslash, and every run of three or more single quotes is escaped quote
// by quote, so that no run closes the literal early.
std::string escape_quote_runs(std::string_view body) {
    std::string out;
    out.reserve(body.size() + 16);
    std::size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        if (c == '\\' && i + 1 < body.size() && body[i + 1] == '\'') {
            out.append("\\\\'");
            i += 2;
        } else if (c == '\'') {
            std::size_t end = i;
            while (end < body.size() && body[end] == '\'') ++end;
            std::size_t run = end - i;
            for (std::size_t k = 0; k < run; ++k) {
                if (run >= 3) out.push_back('\\');
                out.push_back('\'');
            }
            i = end;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

std::string indented_block(std::string_view text, std::size_t indentation) {
    const std::string nl = "\n" + spaces(indentation);
    LineRendering lines(text, indentation);
    std::string body;
    std::size_t from = 0;
    while (true) {
        std::size_t lf = text.find('\n', from);
        std::string_view line = text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
        if (from != 0) body += nl;
        body += lines.render(line);
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    body = double_backslashes(body);

    std::string_view quote = "'''";
    if (contains(body, "'''")) {
        if (!contains(body, "\"\"\"")) {
            quote = "\"\"\"";
        } else {
            body = escape_quote_runs(body);
        }
    }
    std::string prefix;
    if (lines.marker()) prefix = "linebreak='" + double_backslashes(*lines.marker()) + "', ";
    std::string out = "String(" + prefix + "indented=";
    out.append(quote).append(nl).append(body).append(nl).append(quote).append(")");
    return out;
}

std::string literal_column(std::string_view text, std::size_t indentation) {
    const std::string inner = spaces(indentation + 1);
    std::string out = "(\n";
    for (const std::string& piece : split_into_compose_string(text, kLineLimit)) {
        out += inner;
        out += format_python_string_literal(piece);
        out += '\n';
    }
    out += spaces(indentation);
    out += ')';
    return out;
}

}  // namespace

std::string format_python_string_literal(std::string_view text) {
    const bool has_single = contains(text, "'");
    const bool has_double = contains(text, "\"");
    const char quote = has_single && !has_double ? '"' : '\'';
    const bool escape_single = has_single && has_double;
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back(quote);
    for (char c : text) {
        switch (c) {
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\\': out.append("\\\\"); break;
        case '\'':
            if (escape_single) out.push_back('\\');
            out.push_back('\'');
            break;
        default: out.push_back(c);
        }
    }
    out.push_back(quote);
    return out;
}

std::vector<std::string> split_into_compose_string(std::string_view text, std::size_t limit) {
    std::vector<std::string> pieces;
    std::string current;
    for (std::string_view cluster : various::grapheme_clusters(text)) {
        if (!current.empty() && current.size() + cluster.size() > limit) {
            pieces.push_back(std::move(current));
            current.clear();
        }
        current.append(cluster);
        if (contains(cluster, "\n")) {
            pieces.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

LineRendering::LineRendering(std::string_view whole_text, std::size_t indentation)
    : longest_backslash_run_(longest_backslash_run(whole_text)), indentation_(indentation) {}

std::string LineRendering::render(std::string_view line) {
    if (line.size() <= kLineLimit) return std::string(line);
    if (!marker_) {
        std::size_t k = longest_backslash_run_ + 1;
        if (k <= kLongestMarker) {
            marker_ = std::string(k, '\\');
            joiner_ = *marker_ + "\n" + spaces(indentation_);
        }
    }
    std::string out;
    bool first = true;
    for (const std::string& piece : split_into_compose_string(line, kLineLimit)) {
        if (!first) out += joiner_;
        out += piece;
        first = false;
    }
    return out;
}

std::pair<std::string, bool> string_pretty_print(std::string_view text, std::size_t indentation) {
    if (text.size() < kLineLimit) return {format_python_string_literal(text), false};
    if (contains(text, "\n")) return {indented_block(text, indentation), true};
    return {literal_column(text, indentation), true};
}

}  // namespace qel::union_types
