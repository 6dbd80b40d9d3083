#pragma once
// The table of the effect types that `run` serves itself, generated from
// builtin_fx_handlers.tsv: each entry is keyed by its type's five-byte token. An entry whose
// handler is not built yet, and every type declared without an implementation, panics "not yet
// implemented" before anything of the effect runs.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::fx::effect_dispatch {

enum class FxEntryState : std::uint8_t { Built, Pending, NotYetImplemented };

struct BuiltinFxEntry {
    std::string_view name;  // without "FX."
    std::array<std::uint8_t, 5> token;
    FxEntryState state;
};

// Every entry, ordered by name.
std::span<const BuiltinFxEntry> builtin_fx_entries() noexcept;

// Runs the entry whose token equals the five bytes at `token` exactly and returns its value;
// none when no entry has that token.
std::optional<layout_types::Any0_> run_builtin_fx_handler(const std::uint8_t* token,
                                                          const layout_types::FXInstance_& instance);

}  // namespace qel::fx::effect_dispatch
