#pragma once
// TEMPORARY SEAM (see docs/architecture.md, "Temporary seams"): the finished entity of one log
// record, kept as its type and its ordered fields until entity values can be built. When the
// entity builders exist this becomes the record's encoded bytes and `make_record_entity` builds
// the entity on the shelf.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::log_store {

// Seconds since the Unix epoch (whole seconds plus nanoseconds times 1e-9), the input of the
// Unix-time conversion that makes a record's "timestamp".
struct UnixSeconds {
    double seconds;
    bool operator==(const UnixSeconds&) const = default;
};

// A field's value: a text, a 64-bit float, or a time.
using RecordFieldValue = std::variant<std::string, double, UnixSeconds>;

struct RecordEntity {
    std::string type_name;                    // without "ET."
    type_store_manager::EntityTypeToken token;
    std::vector<std::pair<std::string, RecordFieldValue>> fields;  // in order

    // The value of the first field with this key, or nullptr.
    const RecordFieldValue* field(std::string_view key) const;
};

// The one construction function of record entities: an entity without identity of the given
// type (name and token) with the given fields in order.
RecordEntity make_record_entity(std::string type_name, type_store_manager::EntityTypeToken token,
                                std::vector<std::pair<std::string, RecordFieldValue>> fields);

// The wall clock now, as seconds since the Unix epoch.
UnixSeconds unix_seconds_now();

}  // namespace qel::fx::log_store
