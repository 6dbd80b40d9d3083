// diff_string_delta: the delta that turns one text into another. Lines are compared first
// (histogram diff, then the indent heuristic); a replaced region that is small, or mostly alike
// at its ends, is compared again byte by byte, and the finer result is kept only where it
// encodes smaller.
#include <algorithm>
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/string_deltas/string_deltas.hpp"
#include "various/text_diff.hpp"

using namespace qel::layout_types;
namespace sd = qel::qel_functions::string_deltas;
namespace td = qel::various::text_diff;

namespace {

constexpr std::size_t kMaxReplacedRegions = 64;
constexpr std::uint64_t kMaxRefinedBytes = 262144;
constexpr std::uint64_t kAlwaysRefinedBytes = 1024;
constexpr std::size_t kMaxRefinedOperations = 128;

// Cut after every "\n"; each line keeps its terminator.
std::vector<std::string_view> exact_lines(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t p = 0;
    while (p < s.size()) {
        const std::size_t nl = s.find('\n', p);
        const std::size_t end = nl == std::string_view::npos ? s.size() : nl + 1;
        lines.push_back(s.substr(p, end - p));
        p = end;
    }
    return lines;
}

std::vector<std::uint64_t> line_offsets(const std::vector<std::string_view>& lines) {
    std::vector<std::uint64_t> at(lines.size() + 1, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) at[i + 1] = at[i] + lines[i].size();
    return at;
}

sd::DeltaOp insert_of(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return sd::Insert{std::vector<std::uint8_t>(p, p + bytes.size())};
}

std::vector<sd::DeltaOp> line_delta(std::string_view s1, std::string_view s2) {
    const auto l1 = exact_lines(s1), l2 = exact_lines(s2);
    const td::Interned tokens = td::intern(l1, l2);
    td::Diff diff = td::histogram_diff(tokens.a, tokens.b, tokens.count);
    td::indent_heuristic(diff, l1, l2);
    const auto o1 = line_offsets(l1), o2 = line_offsets(l2);
    std::vector<sd::DeltaOp> ops;
    std::size_t c = 0;
    for (const td::Hunk& h : td::hunks(diff)) {
        ops.push_back(sd::Retain{o1[h.before_start] - o1[c]});
        ops.push_back(sd::Delete{o1[h.before_end] - o1[h.before_start]});
        ops.push_back(insert_of(s2.substr(o2[h.after_start], o2[h.after_end] - o2[h.after_start])));
        c = h.before_end;
    }
    ops.push_back(sd::Retain{o1[l1.size()] - o1[c]});
    return sd::normalize(std::move(ops));
}

// The byte-level alternative to replacing `old` with `repl`, or none when the pair stays.
std::optional<std::vector<sd::DeltaOp>> refine(std::string_view old, const std::vector<std::uint8_t>& repl) {
    const std::uint64_t n = old.size(), m = repl.size();
    if (n + m > kMaxRefinedBytes) return std::nullopt;
    const auto* o = reinterpret_cast<const std::uint8_t*>(old.data());
    if (n + m > kAlwaysRefinedBytes) {
        const std::uint64_t shorter = std::min(n, m);
        std::uint64_t j = 0, k = 0;
        while (j < shorter && o[j] == repl[j]) ++j;
        while (k < shorter - j && o[n - 1 - k] == repl[m - 1 - k]) ++k;
        if (static_cast<double>(j + k) / static_cast<double>(std::max(n, m)) < 0.25) return std::nullopt;
    }
    const std::vector<td::Token> a(o, o + n), b(repl.begin(), repl.end());
    const td::Diff diff = td::myers_diff(a, b);
    std::vector<sd::DeltaOp> ops;
    std::size_t t = 0;
    for (const td::Hunk& h : td::hunks(diff)) {
        ops.push_back(sd::Retain{h.before_start - t});
        ops.push_back(sd::Delete{h.before_end - h.before_start});
        ops.push_back(sd::Insert{std::vector<std::uint8_t>(repl.begin() + static_cast<std::ptrdiff_t>(h.after_start),
                                                           repl.begin() + static_cast<std::ptrdiff_t>(h.after_end))});
        t = h.before_end;
    }
    ops.push_back(sd::Retain{n - t});
    ops = sd::normalize(std::move(ops));
    if (ops.size() > kMaxRefinedOperations) return std::nullopt;
    const std::vector<sd::DeltaOp> pair{sd::Delete{n}, sd::Insert{repl}};
    if (sd::encoded_diff_delta_size(ops) < sd::encoded_diff_delta_size(pair)) return ops;
    return std::nullopt;
}

std::vector<sd::DeltaOp> refine_replacements(std::string_view s1, std::vector<sd::DeltaOp> ops) {
    std::size_t pairs = 0;
    for (std::size_t i = 0; i + 1 < ops.size(); ++i)
        pairs += std::holds_alternative<sd::Delete>(ops[i]) && std::holds_alternative<sd::Insert>(ops[i + 1]);
    if (pairs > kMaxReplacedRegions) return ops;
    std::vector<sd::DeltaOp> out;
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (const auto* r = std::get_if<sd::Retain>(&ops[i])) {
            p += r->count;
            out.push_back(ops[i]);
        } else if (const auto* d = std::get_if<sd::Delete>(&ops[i])) {
            if (i + 1 < ops.size() && std::holds_alternative<sd::Insert>(ops[i + 1])) {
                const auto& data = std::get<sd::Insert>(ops[i + 1]).data;
                if (auto refined = refine(s1.substr(p, d->count), data)) {
                    out.insert(out.end(), std::make_move_iterator(refined->begin()), std::make_move_iterator(refined->end()));
                } else {
                    out.push_back(ops[i]);
                    out.push_back(ops[i + 1]);
                }
                p += d->count;
                ++i;
            } else {
                p += d->count;
                out.push_back(ops[i]);
            }
        } else {
            out.push_back(ops[i]);
        }
    }
    return sd::normalize(std::move(out));
}

}  // namespace

QEL_COMPILED_METHOD(diff_string_delta, 6cdbcc1a6663a6f71f81, 74001a9e5aef3f45e374, Array_, (String_, s1), (String_, s2)) {
    const std::string_view a = s1.as_str(), b = s2.as_str();
    return sd::build_diff_delta(refine_replacements(a, line_delta(a, b)));
}
