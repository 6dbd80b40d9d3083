#include "qel_functions/values/standard_streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qel::qel_functions::values {

namespace {

void write_all(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void write_to_stdout(std::string_view text) noexcept {
    std::fflush(stdout);  // what the C stream holds goes first
    write_all(1, text);
}

void write_to_stderr(std::string_view text) noexcept { write_all(2, text); }

}  // namespace qel::qel_functions::values
