#include "fx/type_store_manager/parent_request.hpp"

#include <memory>
#include <mutex>

#include "fx/qel_service/pelmarix_connection.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/error_text_forms.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::type_store_manager {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;

std::mutex g_handler_mutex;
std::shared_ptr<const ParentRequestHandler> g_handler;

Any0_ request_value(const ParentRequest& request) {
    auto fx = mem::FXInstanceMut(request.effect_token, mem::Shelf::Default);
    if (const auto* text = std::get_if<std::string>(&request.field_value))
        return Any0_::from(std::move(fx).add_field(request.field_key, std::string_view(*text)).freeze());
    const auto& token = std::get<EntityTypeToken>(request.field_value);
    const Any0_ bytes = layout_types::to_any0(
        mem::BytesMut(mem::Shelf::Default).push(std::span<const std::uint8_t>(token.data(), token.size())).freeze());
    return Any0_::from(std::move(fx).add_field(request.field_key, bytes).freeze());
}

std::expected<ParentReply, ErrorWithoutUID_> reply_of(const Any0_& value) {
    const auto bytes = value.to_bytes();
    if (bytes.size() >= 2 && bytes[0] == 74 && bytes[1] == 1) return std::unexpected(ErrorWithoutUID_::at(bytes.data()));
    if (value.narrow<layout_types::Error_>())
        return std::unexpected(make_error_value("InvalidArgument", layout_types::debug_form(value)));
    ParentReply reply;
    auto entity = value.narrow<layout_types::Entity_>();
    if (!entity) {
        reply.is_entity = false;
        return reply;
    }
    reply.unidentified_with_fields = !bytes.empty() && bytes[0] == 44;  // the form without identity, with fields
    if (bytes.size() >= 6) std::copy(bytes.begin() + 1, bytes.begin() + 6, reply.type_token.begin());
    auto fields = layout_types::entity_fields(*entity);
    if (!fields) return reply;
    auto items = fields->items();
    while (auto kv = items.next()) {
        auto key = kv->first.narrow<layout_types::String_>();
        if (!key) continue;
        ReplyFieldValue field;
        if (auto text = kv->second.narrow<layout_types::String_>())
            field = std::string(text->as_str());
        else if (auto b = kv->second.narrow<layout_types::Bytes_>()) {
            const auto data = b->data_as_bytes();
            field = ReplyBytes{{data.begin(), data.end()}};
        } else
            field = ReplyOther{layout_types::debug_form(kv->second)};
        reply.fields.emplace_back(std::string(key->as_str()), std::move(field));
    }
    return reply;
}

}  // namespace

std::expected<ParentReply, ErrorWithoutUID_> send_request_to_pelmarix(const ParentRequest& request,
                                                                      double timeout_seconds) {
    std::shared_ptr<const ParentRequestHandler> handler;
    {
        std::lock_guard lock(g_handler_mutex);
        handler = g_handler;
    }
    if (handler) return (*handler)(request, timeout_seconds);
    return reply_of(qel_service::send_request_to_pelmarix(request_value(request), timeout_seconds));
}

void install_parent_request_handler(ParentRequestHandler handler) {
    std::lock_guard lock(g_handler_mutex);
    g_handler = handler ? std::make_shared<const ParentRequestHandler>(std::move(handler)) : nullptr;
}

}  // namespace qel::fx::type_store_manager
