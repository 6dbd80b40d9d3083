#pragma once
// TEMPORARY SEAM (see docs/architecture.md, "Temporary seams"): the request to the local
// supervisor process. No supervisor exists yet, so the default handler answers every request with
// the error value of a missing connection; the type store then fails or generates as its policy
// says. The request layer replaces the handler (and these plain structs become FX instances and
// reply values) when it exists; tests install their own handler to play the parent.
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

// Replaces the handler behind `send_request_to_pelmarix`; an empty function restores the default.
void install_parent_request_handler(ParentRequestHandler handler);

}  // namespace qel::fx::type_store_manager
