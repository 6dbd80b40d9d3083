#include "fx/local_file_io/expand_tilde.hpp"

#include <cstdlib>

namespace qel::fx::local_file_io {

std::expected<std::string, std::string> expand_tilde(std::string_view path) {
    if (!path.starts_with("~/")) return std::string(path);
    const char* home = std::getenv("HOME");
    if (!home) return std::unexpected(std::string("Could not determine home directory"));
    return std::string(home) + std::string(path.substr(1));
}

}  // namespace qel::fx::local_file_io
