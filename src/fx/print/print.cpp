#include "fx/print/print.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "fx/effect_dispatch/handler_convention.hpp"

namespace qel::fx::print {
namespace {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;

// The system's error text: its description and "(os error N)".
std::string os_error_text(int code) { return fmt::format("{} (os error {})", std::strerror(code), code); }

// Empties the buffer into fd 1; the system's error text when a write fails.
std::optional<std::string> flush(std::string& buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::write(1, buffer.data() + done, buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            buffer.clear();
            return os_error_text(code);
        }
        if (n == 0) {
            buffer.clear();
            return std::string("failed to write whole buffer");
        }
        done += static_cast<std::size_t>(n);
    }
    buffer.clear();
    return std::nullopt;
}

}  // namespace

kit::PoisonMutex<std::string>& PRINT_MUTEX() {
    static auto* mutex = new kit::PoisonMutex<std::string>();
    return *mutex;
}

Any0_ print_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "Print");
    auto content = request.field("content");
    if (!content) return request.required("content");
    auto end = request.field("end");
    std::optional<std::string_view> end_text;
    if (end) {
        end_text = effect_dispatch::string_text(*end);
        if (!end_text) return request.wrong_kind("end", "a String", "String", *end);
    }
    if (auto unexpected = request.unexpected_field({"content", "end"})) return *unexpected;
    std::string text;
    if (auto s = effect_dispatch::string_text(*content))
        text = *s;
    else
        text = layout_types::debug_form(*content);
    auto guard = PRINT_MUTEX().lock();
    if (!guard) return request.error("Failed to acquire print lock: poisoned lock: another task failed inside");
    std::string& buffer = **guard;
    buffer.clear();
    buffer += text;
    buffer += end_text.value_or("\n");
    if (auto failure = flush(buffer)) return request.error("Failed to flush stdout: " + *failure);
    return effect_dispatch::success_entity("✅ Content printed to stdout",
                                           {{"bytes_written", layout_types::offset_as_uint64(text.size())}});
}

}  // namespace qel::fx::print
