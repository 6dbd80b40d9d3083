#pragma once
// A panic: a broken invariant or an unimplemented path. It unwinds to the nearest thread top or
// Python entry point, which reports it with the same text.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

// Where a generated adapter gave up on an argument: the signature code, the parameter (from 0)
// and which of its two checks failed. Two failures with the same text are told apart by it.
struct PanicLocation {
    enum class Point : std::uint8_t { MissingArgument, WrongKind };
    std::uint32_t code;
    std::uint8_t parameter;
    Point point;
    bool operator==(const PanicLocation&) const = default;
};

class Panic : public std::exception {
public:
    explicit Panic(std::string message, std::optional<PanicLocation> location = std::nullopt)
        : message_(std::move(message)), location_(location) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    const std::optional<PanicLocation>& location() const noexcept { return location_; }

private:
    std::string message_;
    std::optional<PanicLocation> location_;
};

[[noreturn]] void panic(std::string_view message);

// The texts of Rust-style unwraps, kept exactly because callers and tests see them.
[[noreturn]] void panic_unwrap_err(std::string_view error_debug);  // Result::unwrap on Err
[[noreturn]] void panic_unwrap_none();                              // Option::unwrap on None
[[noreturn]] void panic_unwrap_none_at(PanicLocation location);

}  // namespace qel

// Inside `catch (...)`: the interpreter ends threads with a forced unwind that must go on.
#include <cxxabi.h>
#define QEL_RETHROW_FORCED_UNWIND \
    catch (abi::__forced_unwind&) { throw; }
