#pragma once
// Positions in a text's characters and clusters, shared by the search and positional edits.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/panic.hpp"

namespace qel::qel_functions::strings {

// The number of characters (code points) in the text's first `bytes` bytes, counted onwards from
// where the last call stopped, so walking occurrences left to right costs one pass.
class CharacterCount {
public:
    explicit CharacterCount(std::string_view text) : text_(text) {}
    std::int64_t before(std::size_t bytes) {
        if (bytes < at_) at_ = 0, count_ = 0;
        while (at_ < bytes && at_ < text_.size()) {
            const auto lead = static_cast<unsigned char>(text_[at_]);
            at_ += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            ++count_;
        }
        return count_;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::int64_t count_ = 0;
};

// An Int32 result from a character count; texts beyond 2^31 characters cannot be answered.
inline std::int32_t int32_position(std::int64_t n, std::string_view operation) {
    if (n > INT32_MAX) panic("position beyond the Int32 range in '" + std::string(operation) + "'");
    return static_cast<std::int32_t>(n);
}

}  // namespace qel::qel_functions::strings
