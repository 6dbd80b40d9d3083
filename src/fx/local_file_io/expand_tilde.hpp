#pragma once
// The home directory in place of a leading "~/" of a path text.
#include <expected>
#include <string>
#include <string_view>

namespace qel::fx::local_file_io {

// A path that begins with "~/" gets the value of HOME in place of its "~"; every other text,
// "~" alone and the empty text included, comes back unchanged. With HOME unset: "Could not
// determine home directory".
std::expected<std::string, std::string> expand_tilde(std::string_view path);

}  // namespace qel::fx::local_file_io
