#include "qel_functions/strings/regex_matching.hpp"

#include <charconv>
#include <map>

#include "qel_functions/strings/text_values.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::strings {

namespace mem = various::memory;
using layout_types::Any0_;

namespace {

bool is_name_byte(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::unique_ptr<re2::RE2> compile_pattern(std::string_view pattern) {
    // RE2's defaults (UTF-8, no flags, its default memory limit), only without its logging of
    // refused patterns to standard error: the caller gets an error value instead.
    auto re = std::make_unique<re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), re2::RE2::Quiet);
    if (!re->ok()) return nullptr;
    return re;
}

Any0_ invalid_pattern_error(std::string_view pattern) {
    return Any0_::from(mem::build_error_without_uid("InvalidRegexPattern", "pattern", pattern));
}

MatchWalk::MatchWalk(const re2::RE2& re, std::string_view text, int groups)
    : re_(re), text_(text), groups_(static_cast<std::size_t>(groups) + 1) {}

bool MatchWalk::next() {
    const re2::StringPiece whole(text_.data(), text_.size());
    while (search_from_ <= text_.size()) {
        if (!re_.Match(whole, search_from_, text_.size(), re2::RE2::UNANCHORED, groups_.data(),
                       static_cast<int>(groups_.size())))
            break;
        const std::size_t s = start(), e = end();
        if (s == e) {
            // An empty match: the next search starts one character further on.
            search_from_ = e < text_.size() ? e + utf8_sequence_length(static_cast<unsigned char>(text_[e])) : e + 1;
            if (e == last_match_end_) continue;
        } else {
            search_from_ = e;
        }
        last_match_end_ = e;
        return true;
    }
    search_from_ = text_.size() + 1;
    return false;
}

std::int32_t CharacterCounter::position_of(std::size_t offset) {
    if (offset >= text_.size()) return -1;
    if (offset < at_) {  // never asked by the walks, answered all the same
        at_ = 0;
        count_ = 0;
    }
    while (at_ < offset) {
        at_ += utf8_sequence_length(static_cast<unsigned char>(text_[at_]));
        ++count_;
    }
    return static_cast<std::int32_t>(count_);
}

std::vector<std::string> group_keys(const re2::RE2& re) {
    const int n = re.NumberOfCapturingGroups();
    std::vector<std::string> keys(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) keys[static_cast<std::size_t>(i)] = std::to_string(i);
    for (const auto& [index, name] : re.CapturingGroupNames()) keys[static_cast<std::size_t>(index)] = name;
    return keys;
}

various::memory::DictMut_ group_entries(various::memory::DictMut_ d, const MatchWalk& match,
                                        const std::vector<std::string>& keys) {
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const re2::StringPiece& piece = match.group(static_cast<int>(i));
        if (piece.data() == nullptr) continue;
        d = std::move(d).insert(std::string_view(keys[i]), std::string_view(piece.data(), piece.size()));
    }
    return d;
}

namespace {

// The group a reference names, or -1 when there is none.
int group_of_reference(const re2::RE2& re, std::string_view name) {
    if (name.empty()) return -1;
    bool digits = true;
    for (char c : name) digits = digits && c >= '0' && c <= '9';
    if (digits) {
        int number = 0;
        auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (ec != std::errc{} || number > re.NumberOfCapturingGroups()) return -1;
        return number;
    }
    const auto& names = re.NamedCapturingGroups();
    auto it = names.find(std::string(name));
    return it == names.end() ? -1 : it->second;
}

}  // namespace

void expand_replacement(std::string& out, std::string_view rep, const re2::RE2& re, const MatchWalk& match) {
    std::size_t i = 0;
    while (i < rep.size()) {
        const std::size_t dollar = rep.find('$', i);
        if (dollar == std::string_view::npos) {
            out.append(rep.substr(i));
            return;
        }
        out.append(rep.substr(i, dollar - i));
        i = dollar + 1;
        if (i < rep.size() && rep[i] == '$') {
            out.push_back('$');
            ++i;
            continue;
        }
        std::string_view name;
        if (i < rep.size() && rep[i] == '{') {
            const std::size_t close = rep.find('}', i + 1);
            if (close == std::string_view::npos) {
                out.push_back('$');
                continue;
            }
            name = rep.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            std::size_t e = i;
            while (e < rep.size() && is_name_byte(rep[e])) ++e;
            if (e == i) {
                out.push_back('$');
                continue;
            }
            name = rep.substr(i, e - i);
            i = e;
        }
        const int g = group_of_reference(re, name);
        if (g < 0) continue;
        const re2::StringPiece& piece = match.group(g);
        if (piece.data() != nullptr) out.append(piece.data(), piece.size());
    }
}

}  // namespace qel::qel_functions::strings
