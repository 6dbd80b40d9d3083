#include "various/text_diff.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

namespace qel::various::text_diff {

namespace {

struct Range {
    std::size_t a0, a1, b0, b1;
};

void mark_all(Diff& d, const Range& r) {
    std::fill(d.removed.begin() + static_cast<std::ptrdiff_t>(r.a0), d.removed.begin() + static_cast<std::ptrdiff_t>(r.a1), 1);
    std::fill(d.added.begin() + static_cast<std::ptrdiff_t>(r.b0), d.added.begin() + static_cast<std::ptrdiff_t>(r.b1), 1);
}

// Drops the common prefix and suffix; true when something is left on both sides.
bool trim(std::span<const Token> a, std::span<const Token> b, Range& r) {
    while (r.a0 < r.a1 && r.b0 < r.b1 && a[r.a0] == b[r.b0]) ++r.a0, ++r.b0;
    while (r.a0 < r.a1 && r.b0 < r.b1 && a[r.a1 - 1] == b[r.b1 - 1]) --r.a1, --r.b1;
    return r.a0 < r.a1 && r.b0 < r.b1;
}

// The middle of a Myers search over one range (both sides non-empty): a point that splits it
// into two smaller problems. The point lies on a shortest script unless the search was cut
// short by its cost limit; none when the sides have nothing in common.
std::optional<std::pair<std::size_t, std::size_t>> myers_split(std::span<const Token> a, std::span<const Token> b,
                                                               const Range& r, bool minimal) {
    const Token* t1 = a.data() + r.a0;
    const Token* t2 = b.data() + r.b0;
    const std::int64_t n = static_cast<std::int64_t>(r.a1 - r.a0), m = static_cast<std::int64_t>(r.b1 - r.b0);
    const std::int64_t max_d = (n + m + 1) / 2;
    // Beyond this many differences a non-minimal search settles for its furthest point.
    const std::int64_t limit = std::max<std::int64_t>(256, static_cast<std::int64_t>(std::sqrt(static_cast<double>(n + m))));
    const std::int64_t dd = minimal ? max_d : std::min(max_d, limit + 1);
    const std::int64_t off = dd + 1, len = 2 * dd + 3;
    std::vector<std::int64_t> v1(static_cast<std::size_t>(len), -1), v2(static_cast<std::size_t>(len), -1);
    v1[static_cast<std::size_t>(off + 1)] = 0;
    v2[static_cast<std::size_t>(off + 1)] = 0;
    const std::int64_t delta = n - m;
    const bool front = (delta & 1) != 0;
    std::int64_t k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    const auto at = [](std::vector<std::int64_t>& v, std::int64_t i) -> std::int64_t& { return v[static_cast<std::size_t>(i)]; };
    for (std::int64_t d = 0; d < dd; ++d) {
        for (std::int64_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
            const std::int64_t k1o = off + k1;
            std::int64_t x1 = (k1 == -d || (k1 != d && at(v1, k1o - 1) < at(v1, k1o + 1))) ? at(v1, k1o + 1) : at(v1, k1o - 1) + 1;
            std::int64_t y1 = x1 - k1;
            while (x1 < n && y1 < m && t1[x1] == t2[y1]) ++x1, ++y1;
            at(v1, k1o) = x1;
            if (x1 > n) {
                k1end += 2;
            } else if (y1 > m) {
                k1start += 2;
            } else if (front) {
                const std::int64_t k2o = off + delta - k1;
                if (k2o >= 0 && k2o < len && at(v2, k2o) != -1 && x1 >= n - at(v2, k2o))
                    return std::pair{r.a0 + static_cast<std::size_t>(x1), r.b0 + static_cast<std::size_t>(y1)};
            }
        }
        for (std::int64_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
            const std::int64_t k2o = off + k2;
            std::int64_t x2 = (k2 == -d || (k2 != d && at(v2, k2o - 1) < at(v2, k2o + 1))) ? at(v2, k2o + 1) : at(v2, k2o - 1) + 1;
            std::int64_t y2 = x2 - k2;
            while (x2 < n && y2 < m && t1[n - x2 - 1] == t2[m - y2 - 1]) ++x2, ++y2;
            at(v2, k2o) = x2;
            if (x2 > n) {
                k2end += 2;
            } else if (y2 > m) {
                k2start += 2;
            } else if (!front) {
                const std::int64_t k1o = off + delta - k2;
                if (k1o >= 0 && k1o < len && at(v1, k1o) != -1) {
                    const std::int64_t x1 = at(v1, k1o), y1 = off + x1 - k1o;
                    if (x1 >= n - x2)
                        return std::pair{r.a0 + static_cast<std::size_t>(x1), r.b0 + static_cast<std::size_t>(y1)};
                }
            }
        }
        if (!minimal && d >= limit) {
            // Too costly: split at whichever search got furthest. Any point splits validly.
            std::int64_t best = -1, bx = 0, by = 0;
            for (std::int64_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const std::int64_t x1 = at(v1, off + k1), y1 = x1 - k1;
                if (x1 >= 0 && x1 <= n && y1 >= 0 && y1 <= m && x1 + y1 > best) best = x1 + y1, bx = x1, by = y1;
            }
            for (std::int64_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const std::int64_t x2 = at(v2, off + k2), y2 = x2 - k2;
                if (x2 >= 0 && x2 <= n && y2 >= 0 && y2 <= m && x2 + y2 > best) best = x2 + y2, bx = n - x2, by = m - y2;
            }
            if (best <= 0 || (bx == 0 && by == 0) || (bx == n && by == m)) return std::nullopt;
            return std::pair{r.a0 + static_cast<std::size_t>(bx), r.b0 + static_cast<std::size_t>(by)};
        }
    }
    return std::nullopt;
}

void myers_ranges(std::span<const Token> a, std::span<const Token> b, Diff& diff, Range first, bool minimal) {
    std::vector<Range> stack{first};
    while (!stack.empty()) {
        Range r = stack.back();
        stack.pop_back();
        if (!trim(a, b, r)) {
            mark_all(diff, r);
            continue;
        }
        const auto split = myers_split(a, b, r, minimal);
        if (!split || (split->first == r.a0 && split->second == r.b0) || (split->first == r.a1 && split->second == r.b1)) {
            mark_all(diff, r);
            continue;
        }
        stack.push_back(Range{split->first, r.a1, split->second, r.b1});
        stack.push_back(Range{r.a0, split->first, r.b0, split->second});
    }
}

// Leading white space as columns (a tab to the next multiple of 8); -1 for a blank line.
int indent_of(std::string_view line) {
    int col = 0;
    for (char c : line) {
        if (c == ' ')
            ++col;
        else if (c == '\t')
            col += 8 - col % 8;
        else if (c == '\n' || c == '\r' || c == '\f' || c == '\v')
            continue;
        else
            return col;
    }
    return -1;
}

// How well a run boundary falls before line k (lower is better): after a blank line, and
// before a line that is indented less, read as the start of a new block.
int split_score(std::span<const std::string_view> lines, std::size_t k) {
    int score = 0;
    if (k > 0 && indent_of(lines[k - 1]) < 0) score -= 10;
    for (std::size_t i = k; i < lines.size(); ++i) {
        const int ind = indent_of(lines[i]);
        if (ind >= 0) return score + ind;
    }
    return score;
}

void slide_side(std::vector<std::uint8_t>& marks, std::span<const std::string_view> lines) {
    const std::size_t n = marks.size();
    std::size_t i = 0;
    while (i < n) {
        if (!marks[i]) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < n && marks[i]) ++i;
        const std::size_t len = i - start;
        std::size_t lo = start, hi = start;
        while (lo > 0 && !marks[lo - 1] && lines[lo - 1] == lines[lo + len - 1]) --lo;
        while (hi + len < n && !marks[hi + len] && lines[hi + len] == lines[hi]) ++hi;
        if (lo == hi) continue;
        std::size_t best = hi;
        int best_score = split_score(lines, hi) + split_score(lines, hi + len);
        for (std::size_t s = hi; s-- > lo;) {
            const int sc = split_score(lines, s) + split_score(lines, s + len);
            if (sc < best_score) best = s, best_score = sc;
        }
        std::fill(marks.begin() + static_cast<std::ptrdiff_t>(start), marks.begin() + static_cast<std::ptrdiff_t>(start + len), 0);
        std::fill(marks.begin() + static_cast<std::ptrdiff_t>(best), marks.begin() + static_cast<std::ptrdiff_t>(best + len), 1);
        i = best + len;
    }
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t nl = text.find('\n', p);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::size_t content_end = end;
        if (nl != std::string_view::npos && content_end > p && text[content_end - 1] == '\r') --content_end;
        lines.push_back(text.substr(p, content_end - p));
        p = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    return lines;
}

}  // namespace

Interned intern(std::span<const std::string_view> a, std::span<const std::string_view> b) {
    Interned out;
    std::unordered_map<std::string_view, Token> ids;
    ids.reserve(a.size() + b.size());
    const auto id = [&](std::string_view line) {
        auto [it, inserted] = ids.try_emplace(line, out.count);
        if (inserted) ++out.count;
        return it->second;
    };
    out.a.reserve(a.size());
    out.b.reserve(b.size());
    for (std::string_view l : a) out.a.push_back(id(l));
    for (std::string_view l : b) out.b.push_back(id(l));
    return out;
}

Diff myers_diff(std::span<const Token> a, std::span<const Token> b, bool minimal) {
    Diff diff{std::vector<std::uint8_t>(a.size(), 0), std::vector<std::uint8_t>(b.size(), 0)};
    myers_ranges(a, b, diff, Range{0, a.size(), 0, b.size()}, minimal);
    return diff;
}

Diff histogram_diff(std::span<const Token> a, std::span<const Token> b, Token token_count) {
    constexpr std::uint32_t kMaxChain = 64;
    constexpr std::uint32_t kNone = UINT32_MAX;
    Diff diff{std::vector<std::uint8_t>(a.size(), 0), std::vector<std::uint8_t>(b.size(), 0)};
    // Per token: its occurrences in the current first-side range, chained through `next`.
    std::vector<std::uint32_t> head(token_count, kNone), count(token_count, 0), next(a.size(), kNone);
    std::vector<Token> touched;
    std::vector<Range> stack{Range{0, a.size(), 0, b.size()}};
    while (!stack.empty()) {
        Range r = stack.back();
        stack.pop_back();
        if (!trim(a, b, r)) {
            mark_all(diff, r);
            continue;
        }
        for (std::size_t i = r.a1; i-- > r.a0;) {
            const Token t = a[i];
            if (count[t] == 0) touched.push_back(t);
            next[i] = head[t];
            head[t] = static_cast<std::uint32_t>(i);
            ++count[t];
        }
        bool found = false;
        std::uint32_t best_count = kMaxChain + 1;
        std::size_t best_len = 0, sa = 0, sb = 0, ea = 0, eb = 0;
        for (std::size_t j = r.b0; j < r.b1;) {
            const Token t = b[j];
            std::size_t j_next = j + 1;
            if (count[t] != 0 && count[t] <= best_count) {
                for (std::uint32_t i = head[t]; i != kNone; i = next[i]) {
                    std::size_t s1 = i, s2 = j, e1 = i + 1, e2 = j + 1;
                    std::uint32_t low = count[t];
                    while (s1 > r.a0 && s2 > r.b0 && a[s1 - 1] == b[s2 - 1]) {
                        --s1, --s2;
                        low = std::min(low, count[a[s1]]);
                    }
                    while (e1 < r.a1 && e2 < r.b1 && a[e1] == b[e2]) {
                        low = std::min(low, count[a[e1]]);
                        ++e1, ++e2;
                    }
                    j_next = std::max(j_next, e2);
                    if (low < best_count || (low == best_count && e1 - s1 > best_len)) {
                        found = true;
                        best_count = low;
                        best_len = e1 - s1;
                        sa = s1, sb = s2, ea = e1, eb = e2;
                    }
                }
            }
            j = j_next;
        }
        for (Token t : touched) head[t] = kNone, count[t] = 0;
        touched.clear();
        if (!found) {
            myers_ranges(a, b, diff, r, false);
            continue;
        }
        stack.push_back(Range{ea, r.a1, eb, r.b1});
        stack.push_back(Range{r.a0, sa, r.b0, sb});
    }
    return diff;
}

void indent_heuristic(Diff& diff, std::span<const std::string_view> a, std::span<const std::string_view> b) {
    slide_side(diff.removed, a);
    slide_side(diff.added, b);
}

std::vector<Hunk> hunks(const Diff& diff) {
    std::vector<Hunk> out;
    const std::size_t na = diff.removed.size(), nb = diff.added.size();
    std::size_t i = 0, j = 0;
    while (i < na || j < nb) {
        if (i < na && j < nb && !diff.removed[i] && !diff.added[j]) {
            ++i, ++j;
            continue;
        }
        const std::size_t hi = i, hj = j;
        while (i < na && diff.removed[i]) ++i;
        while (j < nb && diff.added[j]) ++j;
        if (i == hi && j == hj) {
            // Unchanged tokens left on one side only: not a common subsequence; keep it whole.
            out.push_back(Hunk{hi, na, hj, nb});
            break;
        }
        out.push_back(Hunk{hi, i, hj, j});
    }
    return out;
}

std::vector<LineItem> line_diff(std::string_view left, std::string_view right) {
    const std::vector<std::string_view> l = split_lines(left), r = split_lines(right);
    const Interned tokens = intern(l, r);
    const Diff diff = myers_diff(tokens.a, tokens.b, true);
    std::vector<LineItem> out;
    out.reserve(l.size() + r.size());
    std::size_t i = 0, j = 0;
    for (const Hunk& h : hunks(diff)) {
        for (; i < h.before_start; ++i, ++j) out.push_back(LineItem{Side::Both, l[i]});
        for (; i < h.before_end; ++i) out.push_back(LineItem{Side::LeftOnly, l[i]});
        for (j = h.after_start; j < h.after_end; ++j) out.push_back(LineItem{Side::RightOnly, r[j]});
    }
    for (; i < l.size(); ++i) out.push_back(LineItem{Side::Both, l[i]});
    return out;
}

}  // namespace qel::various::text_diff
