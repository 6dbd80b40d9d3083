#pragma once
// The trace record of one run: at the global level "trace", `run` logs an `Event` entity whose
// "what" is "FXRun", with the effect's type, its printed form, the time and the level.
//
// The printed form never shows secrets: fields named like credentials (secret_content,
// client_secret, dns_token, private_key, key_value, password, access_token, refresh_token) and
// entries keyed Authorization, Proxy-Authorization or Cookie in any letter case are shown as
// '**** redacted ****', at any depth, before the text is cut. A log is read far more widely than
// the effect that carried the secret.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::fx::effect_dispatch {

inline constexpr std::string_view kRedacted = "**** redacted ****";

// Whether a field or dict key hides its value in the trace.
bool is_secret_key(std::string_view key) noexcept;

// The printed form of the instance ("FX.Print(content='x')") with secrets redacted; an instance
// whose encoding is 1,024 bytes or more keeps its first 500 characters and "...".
std::string fx_trace_text(const layout_types::FXInstance_& instance);

// The complete encoding of the record for an instance, at a time in Unix seconds.
std::vector<std::uint8_t> build_fx_run_record(const layout_types::FXInstance_& instance, double unix_seconds);

// Builds and logs the record when the global level is trace (tested again before it is stored).
void trace_fx_run(const layout_types::FXInstance_& instance);

}  // namespace qel::fx::effect_dispatch
