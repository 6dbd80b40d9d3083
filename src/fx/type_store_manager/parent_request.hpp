#pragma once
// The requests the type store sends to the local supervisor process, as plain structs: the store
// reads replies field by field, and its tests play the parent by installing a handler. Without a
// handler the request goes to the supervisor connection as an effect instance, and the reply
// value is read into a `ParentReply`.
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "fx/type_store_manager/error_values.hpp"
#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::type_store_manager {

// One request: an effect instance (e.g. "EntityTypeGetOrCreate") with one field ("name" holding a
// text, or "encoding" holding five bytes).
struct ParentRequest {
    std::string effect_name;  // without "FX."
    EntityTypeToken effect_token;
    std::string field_key;
    std::variant<std::string, EntityTypeToken> field_value;
};

// A field value of a reply: a text, a byte string, or any other value (kept as its description).
struct ReplyBytes {
    std::vector<std::uint8_t> bytes;
};
struct ReplyOther {
    std::string what;
};
using ReplyFieldValue = std::variant<std::string, ReplyBytes, ReplyOther>;

// A reply: whether it is an entity at all, whether it is one without identity carrying fields,
// its entity type and its fields in order.
struct ParentReply {
    bool is_entity = true;
    bool unidentified_with_fields = true;
    std::string type_name;
    EntityTypeToken type_token{};
    std::vector<std::pair<std::string, ReplyFieldValue>> fields;

    const ReplyFieldValue* field(std::string_view key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return &v;
        return nullptr;
    }
};

using ParentRequestHandler =
    std::function<std::expected<ParentReply, ErrorWithoutUID_>(const ParentRequest&, double timeout_seconds)>;

// Sends a request to the local supervisor and waits up to the time-out for the reply.
std::expected<ParentReply, ErrorWithoutUID_> send_request_to_pelmarix(const ParentRequest& request,
                                                               double timeout_seconds);

// Replaces the handler behind `send_request_to_pelmarix` (tests); an empty function restores the
// supervisor connection.
void install_parent_request_handler(ParentRequestHandler handler);

}  // namespace qel::fx::type_store_manager
