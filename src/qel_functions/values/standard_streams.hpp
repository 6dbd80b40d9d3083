#pragma once
// Writing a whole line to the process's own standard streams (not the host interpreter's stream
// objects) in one write, so lines from several threads do not interleave. A failed write is not
// reported: the printing operations pass their value on regardless.
#include <string_view>

namespace qel::qel_functions::values {

void write_to_stdout(std::string_view text) noexcept;
void write_to_stderr(std::string_view text) noexcept;

}  // namespace qel::qel_functions::values
