#pragma once
// FX.Print: writes a text to the process's standard output (file descriptor 1) through the
// program's own buffer, which every print empties; the interpreter's output object and its
// buffering are not involved. `PRINT_MUTEX` guards the act of printing (and the buffer), so the
// content and end of one print are never interleaved with another print of this process.
#include <string>

#include "kit/poison_mutex.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::print {

// Created unlocked on first use; a print that fails by a panic while holding it leaves it
// poisoned, and every later print answers "Failed to acquire print lock: ...".
kit::PoisonMutex<std::string>& PRINT_MUTEX();

layout_types::Any0_ print_handler(const layout_types::Entity_& entity);

}  // namespace qel::fx::print
