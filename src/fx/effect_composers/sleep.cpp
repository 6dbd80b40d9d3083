// FX.Sleep: blocks the thread that runs it for a number of seconds.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "fx/effect_composers/effect_composers.hpp"
#include "fx/effect_dispatch/handler_convention.hpp"
#include "fx/runtime/fx_call_result.hpp"
#include "kit/interpreter_lock.hpp"

namespace qel::fx::effect_composers {
namespace {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;

// Blocks for at least the span; a signal that interrupts the wait does not shorten it.
void block_for(SleepSpan span) {
    constexpr std::uint64_t kChunk = std::uint64_t{1} << 62;  // fits time_t
    while (span.seconds > 0 || span.nanoseconds > 0) {
        const std::uint64_t secs = span.seconds < kChunk ? span.seconds : kChunk;
        timespec want{static_cast<time_t>(secs), static_cast<long>(span.nanoseconds)};
        timespec left{};
        while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
        span.seconds -= secs;
        span.nanoseconds = 0;
    }
}

}  // namespace

std::optional<SleepSpan> sleep_span(double seconds) {
    if (!(seconds < 18446744073709551616.0)) return std::nullopt;  // NaN, infinity, 2^64 and more
    if (seconds <= 0) return SleepSpan{0, 0};
    const double whole = std::floor(seconds);
    // The fraction is exact in a double; scaling it in extended precision keeps ties exact.
    const long double nanos = std::nearbyintl(static_cast<long double>(seconds - whole) * 1e9L);
    SleepSpan span{static_cast<std::uint64_t>(whole), static_cast<std::uint32_t>(nanos)};
    if (span.nanoseconds >= 1'000'000'000u) {
        span.seconds += 1;
        span.nanoseconds -= 1'000'000'000u;
    }
    return span;
}

Any0_ sleep_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "Sleep");
    auto duration = request.field("duration");
    if (!duration) return request.required("duration");
    double seconds = 0;
    if (auto f = duration->as<layout_types::Float64_>()) {
        std::memcpy(&seconds, f->bytes.data() + 1, 8);
    } else if (auto g = duration->as<layout_types::Float32_>()) {
        float narrow;
        std::memcpy(&narrow, g->bytes.data() + 1, 4);
        seconds = narrow;
    } else if (auto i = duration->to_Int()) {
        const __int128 v = i->to_i128();
        if (v < INT64_MIN || v > INT64_MAX)
            return request.error("'duration' Int value out of range in 'FX.Sleep(duration=...)'");
        seconds = static_cast<double>(static_cast<std::int64_t>(v));
    } else {
        return request.wrong_kind("duration", "a number (Int or Float)", "Int | Float", *duration);
    }
    if (auto unexpected = request.unexpected_field({"duration"})) return *unexpected;
    if (seconds < 0) return request.error("duration must be non-negative");
    auto span = sleep_span(seconds);
    if (!span) return request.error("duration must be finite and below 2^64 seconds");
    if (span->seconds > 0 || span->nanoseconds > 0) {
        // Other Python threads run meanwhile; the lock is taken back when the sleep ends.
        kit::InterpreterLockReleased unlocked;
        block_for(*span);
    }
    return runtime::FxCallResult{"Sleep", std::nullopt}.success("✅ Sleep completed");
}

}  // namespace qel::fx::effect_composers
