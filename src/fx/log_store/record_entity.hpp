#pragma once
// Record entities: an `Event`-style entity without identity, built from its type token and its
// fields in order, and encoded into the bytes a log record carries.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::log_store {

// Seconds since the Unix epoch (whole seconds plus nanoseconds times 1e-9); written as a Time
// value through the Unix-time conversion.
struct UnixSeconds {
    double seconds;
    bool operator==(const UnixSeconds&) const = default;
};

// A field's value: a text, a 64-bit float, or a time.
using RecordFieldValue = std::variant<std::string, double, UnixSeconds>;

struct RecordEntity {
    type_store_manager::EntityTypeToken token;
    std::vector<std::pair<std::string, RecordFieldValue>> fields;  // in order

    // The value of the first field with this key, or nullptr.
    const RecordFieldValue* field(std::string_view key) const;
};

// The complete encoding of the entity: an entity without identity of the token's type whose
// fields dict holds the fields in order (texts as strings, floats as Float64, times as Time).
std::vector<std::uint8_t> encode_record_entity(const RecordEntity& entity);

// The wall clock now, as seconds since the Unix epoch.
UnixSeconds unix_seconds_now();

}  // namespace qel::fx::log_store
