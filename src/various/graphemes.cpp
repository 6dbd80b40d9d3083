#include "various/graphemes.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <cstdint>
#include <limits>
#include <string>

#include "kit/panic.hpp"

namespace qel::various {

namespace {

// Opening a break iterator loads the rules; each thread keeps one spare to reuse.
struct SpareIterator {
    UBreakIterator* it = nullptr;
    ~SpareIterator() {
        if (it) ubrk_close(it);
    }
};
thread_local SpareIterator t_spare;

UBreakIterator* take_iterator() {
    if (UBreakIterator* it = t_spare.it) {
        t_spare.it = nullptr;
        return it;
    }
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status)) panic(std::string("grapheme segmentation unavailable: ") + u_errorName(status));
    return it;
}

void give_back(UBreakIterator* it) {
    if (!it) return;
    if (!t_spare.it) {
        t_spare.it = it;
    } else {
        ubrk_close(it);
    }
}

bool is_ascii_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A cluster boundary that holds whatever surrounds it: between two ASCII characters, or next to
// an ASCII control, never between a carriage return and its line feed, never inside a sequence.
bool certain_boundary(std::string_view t, std::size_t q) {
    auto prev = static_cast<unsigned char>(t[q - 1]);
    auto cur = static_cast<unsigned char>(t[q]);
    if ((cur & 0xC0) == 0x80) return false;
    if (prev == '\r' && cur == '\n') return false;
    if (prev < 0x80 && cur < 0x80) return true;
    return (prev < 0x80 && is_ascii_control(prev)) || is_ascii_control(cur);
}

}  // namespace

struct GraphemeBreaks::State {
    std::string_view text;
    std::size_t max_segment;
    std::size_t seg_start = 0;
    std::size_t seg_end = 0;
    UText* utext = nullptr;
    UBreakIterator* it = nullptr;
    bool done = false;

    std::size_t choose_end(std::size_t s) const {
        if (text.size() - s <= max_segment) return text.size();
        for (std::size_t q = s + max_segment; q > s; --q)
            if (certain_boundary(text, q)) return q;
        panic("text too long to segment into grapheme clusters: no safe break within " +
              std::to_string(max_segment) + " bytes");
    }

    void open_segment(std::size_t s) {
        seg_start = s;
        seg_end = choose_end(s);
        UErrorCode status = U_ZERO_ERROR;
        utext = utext_openUTF8(utext, text.data() + seg_start,
                               static_cast<std::int64_t>(seg_end - seg_start), &status);
        if (U_SUCCESS(status)) ubrk_setUText(it, utext, &status);
        if (U_FAILURE(status)) panic(std::string("grapheme segmentation failed: ") + u_errorName(status));
    }
};

GraphemeBreaks::GraphemeBreaks(std::string_view utf8)
    : GraphemeBreaks(utf8, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {}

GraphemeBreaks::GraphemeBreaks(std::string_view utf8, std::size_t max_segment)
    : state_(std::make_unique<State>()) {
    state_->text = utf8;
    state_->max_segment = max_segment == 0 ? 1 : max_segment;
    state_->it = take_iterator();
    try {
        state_->open_segment(0);
    } catch (...) {
        if (state_->utext) utext_close(state_->utext);
        give_back(state_->it);
        throw;
    }
}

GraphemeBreaks::~GraphemeBreaks() {
    if (state_->utext) utext_close(state_->utext);
    give_back(state_->it);
}

std::optional<std::size_t> GraphemeBreaks::next() {
    State& s = *state_;
    while (!s.done) {
        std::int32_t b = ubrk_next(s.it);
        if (b != UBRK_DONE) return s.seg_start + static_cast<std::size_t>(b);
        if (s.seg_end >= s.text.size()) {
            s.done = true;
            break;
        }
        s.open_segment(s.seg_end);
    }
    return std::nullopt;
}

namespace {

// The cluster count of ASCII-only text; none if a byte is not ASCII.
std::optional<std::size_t> ascii_grapheme_count(std::string_view t) noexcept {
    unsigned char any_high = 0;
    std::size_t crlf = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        any_high |= c;
        crlf += c == '\n' && i > 0 && t[i - 1] == '\r';
    }
    if (any_high & 0x80) return std::nullopt;
    return t.size() - crlf;
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> grapheme_offsets(std::string_view utf8, std::size_t first,
                                                                    std::size_t last) {
    std::size_t index = 0, from = 0, to = 0;
    bool found_first = first == 0;
    if (last == 0) return std::pair<std::size_t, std::size_t>{0, 0};
    if (utf8.empty()) return std::nullopt;
    if (ascii_grapheme_count(utf8)) {
        // Byte by byte, a carriage return taking its line feed along.
        for (std::size_t pos = 0; pos < utf8.size();) {
            pos += utf8[pos] == '\r' && pos + 1 < utf8.size() && utf8[pos + 1] == '\n' ? 2 : 1;
            ++index;
            if (index == first) from = pos;
            if (index == last) return std::pair{from, pos};
        }
        return std::nullopt;
    }
    GraphemeBreaks breaks(utf8);
    while (auto b = breaks.next()) {
        ++index;
        if (index == first) {
            from = *b;
            found_first = true;
        }
        if (index == last) {
            to = *b;
            return found_first ? std::optional(std::pair{from, to}) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::size_t grapheme_count(std::string_view utf8) {
    if (utf8.empty()) return 0;
    if (auto n = ascii_grapheme_count(utf8)) return *n;
    GraphemeBreaks breaks(utf8);
    std::size_t n = 0;
    while (breaks.next()) ++n;
    return n;
}

std::vector<std::size_t> grapheme_boundaries(std::string_view utf8) {
    std::vector<std::size_t> out{0};
    if (utf8.empty()) return out;
    GraphemeBreaks breaks(utf8);
    while (auto b = breaks.next()) out.push_back(*b);
    return out;
}

std::vector<std::string_view> grapheme_clusters(std::string_view utf8) {
    std::vector<std::string_view> out;
    if (utf8.empty()) return out;
    GraphemeBreaks breaks(utf8);
    std::size_t from = 0;
    while (auto b = breaks.next()) {
        out.push_back(utf8.substr(from, *b - from));
        from = *b;
    }
    return out;
}

}  // namespace qel::various
