#pragma once
// A panic: a broken invariant or an unimplemented path. It unwinds to the nearest thread top or
// Python entry point, which reports it with the same text.
#include <exception>
#include <string>
#include <string_view>

namespace qel {

class Panic : public std::exception {
public:
    explicit Panic(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

[[noreturn]] void panic(std::string_view message);

// The texts of Rust-style unwraps, kept exactly because callers and tests see them.
[[noreturn]] void panic_unwrap_err(std::string_view error_debug);  // Result::unwrap on Err
[[noreturn]] void panic_unwrap_none();                              // Option::unwrap on None

}  // namespace qel

// Inside `catch (...)`: the interpreter ends threads with a forced unwind that must go on.
#include <cxxabi.h>
#define QEL_RETHROW_FORCED_UNWIND \
    catch (abi::__forced_unwind&) { throw; }
