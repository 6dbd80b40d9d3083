#pragma once
// Occurrences of a separator text, found byte for byte from left to right without overlapping.
// An empty separator occurs at every character boundary, the start and the end of the text
// included; after such an occurrence the search moves on by one character, so a walk over empty
// occurrences always ends.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "qel_functions/strings/text_values.hpp"

namespace qel::qel_functions::strings {

class Occurrences {
public:
    Occurrences(std::string_view text, std::string_view separator, std::size_t from = 0)
        : text_(text), sep_(separator), pos_(from) {}

    // The byte range of the next occurrence.
    std::optional<std::pair<std::size_t, std::size_t>> next() {
        if (pos_ > text_.size()) return std::nullopt;
        if (sep_.empty()) {
            const std::size_t at = pos_;
            pos_ = at < text_.size() ? at + utf8_sequence_length(static_cast<unsigned char>(text_[at])) : at + 1;
            return std::pair{at, at};
        }
        const std::size_t at = text_.find(sep_, pos_);
        if (at == std::string_view::npos) {
            pos_ = text_.size() + 1;
            return std::nullopt;
        }
        pos_ = at + sep_.size();
        return std::pair{at, pos_};
    }

private:
    std::string_view text_, sep_;
    std::size_t pos_;
};

}  // namespace qel::qel_functions::strings
