#include "fx/type_store_manager/parent_request_pending.hpp"

#include <memory>
#include <mutex>

namespace qel::fx::type_store_manager {
namespace {

std::mutex g_handler_mutex;
std::shared_ptr<const ParentRequestHandler> g_handler;

}  // namespace

std::expected<ParentReply, ErrorWithoutUID_> send_request_to_pelmarix(const ParentRequest& request,
                                                               double timeout_seconds) {
    std::shared_ptr<const ParentRequestHandler> handler;
    {
        std::lock_guard lock(g_handler_mutex);
        handler = g_handler;
    }
    if (handler) return (*handler)(request, timeout_seconds);
    return std::unexpected(make_error_value("NotConnected", "No connection to the local supervisor process"));
}

void install_parent_request_handler(ParentRequestHandler handler) {
    std::lock_guard lock(g_handler_mutex);
    g_handler = handler ? std::make_shared<const ParentRequestHandler>(std::move(handler)) : nullptr;
}

}  // namespace qel::fx::type_store_manager
