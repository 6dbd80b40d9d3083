#include "kit/panic.hpp"

namespace qel {

void panic(std::string_view message) { throw Panic(std::string(message)); }

void panic_unwrap_err(std::string_view error_debug) {
    std::string m = "called `Result::unwrap()` on an `Err` value: ";
    m += error_debug;
    throw Panic(std::move(m));
}

void panic_unwrap_none() { throw Panic("called `Option::unwrap()` on a `None` value"); }
void panic_unwrap_none_at(PanicLocation location) {
    throw Panic("called `Option::unwrap()` on a `None` value", location);
}

}  // namespace qel
