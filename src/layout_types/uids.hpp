#pragma once
// Identifiers and content hashes as text: platonic UIDs ("🍃-" and 20 hex digits), snapshot
// UIDs ("🧊-", 20 digits, "-", 24 digits), value hashes ("🗿-" and 64 digits) and Merkle hashes
// ("🪨-" and 64 digits). Writers emit lowercase digits; UID readers accept either case, hash
// readers lowercase only.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qel::layout_types {

struct PlatonicUID_ {
    std::array<std::uint8_t, 10> bytes;

    // Parses the full text form; a message text when it is not one.
    static std::expected<PlatonicUID_, std::string> new_(std::string_view text);
    // Parses the bare form, exactly twenty hex digits; the description of an "InvalidUID" error.
    static std::expected<PlatonicUID_, std::string> parse_bare_hex(std::string_view text);
    std::string to_string() const;
    bool operator==(const PlatonicUID_&) const = default;
};

struct SnapshotUID_ {
    std::array<std::uint8_t, 22> bytes;

    static std::expected<SnapshotUID_, std::string> new_(std::string_view text);
    std::string to_string() const;
    bool operator==(const SnapshotUID_&) const = default;
};

using Hash32 = std::array<std::uint8_t, 32>;

// The 32 hash bytes of a value-hash (or Merkle-hash) text; nothing when the text is not exactly
// that form.
std::optional<Hash32> parse_value_hash_string(std::string_view text);
std::optional<Hash32> parse_merkle_hash_string(std::string_view text);
std::string value_hash_to_string(const Hash32& h);
std::string merkle_hash_to_string(const Hash32& h);

// Lowercase hex of bytes, byte 0 first, high nibble first.
std::string to_hex(const std::uint8_t* p, std::size_t n);

}  // namespace qel::layout_types
