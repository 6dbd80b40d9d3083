#include "fx/qel_service/pelmarix_connection.hpp"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <variant>

#include "fx/runtime/graceful_shutdown.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "kit/async/named_thread.hpp"
#include "kit/interpreter_lock.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "various/bytes_to_qel_value.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"
#include "various/utf8.hpp"

namespace qel::fx::qel_service {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;
using Clock = std::chrono::steady_clock;
using Kind = PelmarixClientState::Kind;

constexpr mem::EntityToken kQelServiceRequestToken{0x80, 0xdd, 0x39, 0x09, 0x56};
constexpr mem::EntityToken kQelServiceResponseToken{0x17, 0xd0, 0xd9, 0x5f, 0xd6};
constexpr mem::EntityToken kQelNetConnectorToken{0xbd, 0xf0, 0x21, 0x41, 0xd8};
constexpr mem::EntityToken kPelmarixStatusToken{0x08, 0x3d, 0x48, 0xbf, 0x7c};
constexpr mem::EntityToken kGetQelNetProfileToken{0xb2, 0x62, 0x0a, 0xce, 0xa4};

// ---- role ----

std::shared_mutex g_role_lock;
ProcessRole g_role = ProcessRole::Unset;

// ---- state ----

struct Shared {
    std::shared_mutex state_lock;
    PelmarixClientState state;
    std::mutex changed_mutex;
    std::condition_variable changed;
    std::uint64_t change_counter = 0;
    std::mutex thread_mutex;
    std::optional<std::thread> thread;
    std::shared_ptr<std::atomic<bool>> thread_done;
};

// Never destroyed: an attempt thread may still run while the process exits.
Shared& shared() {
    static auto* s = new Shared;
    return *s;
}

void notify_changed() {
    std::lock_guard lock(shared().changed_mutex);
    ++shared().change_counter;
    shared().changed.notify_all();
}

void set_state(PelmarixClientState state) {
    {
        std::unique_lock lock(shared().state_lock);
        shared().state = std::move(state);
    }
    notify_changed();
}

// Replaces the state only while it is still `connecting`; whether it did.
bool settle_attempt(PelmarixClientState outcome) {
    {
        std::unique_lock lock(shared().state_lock);
        if (shared().state.kind != Kind::Connecting) return false;
        shared().state = std::move(outcome);
    }
    notify_changed();
    return true;
}

bool env_is(const char* name, std::string_view value) {
    const char* v = std::getenv(name);
    return v && value == v;
}

std::optional<std::string> env_text(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !various::is_valid_utf8(v)) return std::nullopt;
    return std::string(v);
}

std::string unicode_lower(std::string_view s) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string default_pelmarix_socket_path() {
    if (auto socket = env_text("QEL_PELMARIX_SOCKET")) return *socket;
    std::string dir = env_text("TMPDIR").value_or("/tmp");
    if (dir.empty()) dir = "/tmp";
    if (dir.back() != '/') dir += '/';
    return fmt::format("{}qel-pelmarix-{}.sock", dir, ::geteuid());
}

// ---- texts of errors made where no value may be built ----

std::string quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "'";
}

std::string error_text(std::string_view type, std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string out = fmt::format("Error.{}(", type);
    bool first = true;
    for (const auto& [key, value] : fields) {
        out += fmt::format("{}{}={}", first ? "" : ", ", key, quoted(value));
        first = false;
    }
    return out + ")";
}

// ---- values ----

Any0_ uid_value(const std::array<std::uint8_t, 16>& bytes) {
    auto value = various::decode_qel_value_layout(layout_types::ValueBytes(bytes.data(), bytes.size()));
    if (!value) panic("a 16-byte entity UID decodes");
    return *value;
}

std::array<std::uint8_t, 16> typed_uid(const mem::EntityToken& token, const qelnet::Uid10& uid) {
    std::array<std::uint8_t, 16> out{};
    out[0] = 0x21;
    std::copy(token.begin(), token.end(), out.begin() + 1);
    std::copy(uid.begin(), uid.end(), out.begin() + 6);
    return out;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (auto b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

Any0_ not_connected(std::optional<std::string_view> kind, std::string_view description) {
    return Any0_::from(mem::build_error_without_uid("NotConnected", [&](mem::DictMut_ d) {
        if (kind) d = std::move(d).insert(std::string_view("kind"), *kind);
        return std::move(d).insert(std::string_view("description"), description);
    }));
}

Any0_ simple_error(std::string_view type, std::string_view description) {
    return Any0_::from(mem::build_error_without_uid(type, "description", description));
}

// The encoded ET.QelServiceRequest around a command, named by the call's message id.
std::vector<std::uint8_t> request_bytes(const qelnet::MessageId& id, const Any0_& command) {
    auto uid = mem::EntityMut(kQelServiceRequestToken, mem::Shelf::Default).add_platonic_uid_generic(hex(id));
    if (!uid) panic("twenty hex digits make a platonic UID");
    const Any0_ request = Any0_::from(std::move(*uid).add_field("command", command).freeze());
    const auto bytes = request.to_bytes();
    return {bytes.begin(), bytes.end()};
}

// The "result" of an encoded ET.QelServiceResponse, checked like every peer's bytes.
std::expected<Any0_, std::string> response_result(const std::vector<std::uint8_t>& payload) {
    const various::BinaryDecodeLimits limits{payload.size(), 256, payload.size()};
    auto value = various::bytes_to_qel_value_nested_checked(layout_types::ValueBytes(payload.data(), payload.size()), limits);
    if (!value) return std::unexpected(value.error().to_string());
    auto entity = value->narrow<layout_types::Entity_>();
    const auto bytes = value->to_bytes();
    if (!entity || bytes.size() < 6 || !std::equal(kQelServiceResponseToken.begin(), kQelServiceResponseToken.end(), bytes.begin() + 1))
        return std::unexpected("not an ET.QelServiceResponse");
    auto fields = layout_types::entity_fields(*entity);
    if (!fields) return std::unexpected("ET.QelServiceResponse without fields");
    auto items = fields->items();
    while (auto kv = items.next()) {
        auto key = kv->first.narrow<layout_types::String_>();
        if (key && key->as_str() == "result") return kv->second;
    }
    return std::unexpected("ET.QelServiceResponse without 'result'");
}

// An error value's text with built-in type names only (no store is asked); fields other than
// texts are left out.
std::optional<std::string> error_result_text(const Any0_& result) {
    if (!result.narrow<layout_types::Error_>()) return std::nullopt;
    const auto bytes = result.to_bytes();
    if (bytes.size() < 8 || bytes[0] != 74 || bytes[1] != 1) return std::string("Error(...)");
    type_store_manager::EntityTypeToken token;
    std::copy(bytes.begin() + 2, bytes.begin() + 7, token.begin());
    std::string name(type_store_manager::builtin_entity_type_name(token).value_or(hex(token)));
    std::string out = fmt::format("Error.{}(", name);
    layout_types::IteratorItemsDict1 items(layout_types::dict_item_region_at(bytes.data() + 7));
    bool first = true;
    while (auto kv = items.next()) {
        auto key = kv->first.narrow<layout_types::String_>();
        auto text = kv->second.narrow<layout_types::String_>();
        if (!key || !text) continue;
        out += fmt::format("{}{}={}", first ? "" : ", ", key->as_str(), quoted(text->as_str()));
        first = false;
    }
    return out + ")";
}

std::uint64_t expires_at_seconds(std::chrono::milliseconds timeout) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::uint64_t now_s = now.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    const std::uint64_t rounded = static_cast<std::uint64_t>((timeout.count() + 999) / 1000);
    std::uint64_t out = now_s;
    if (__builtin_add_overflow(out, rounded, &out)) out = UINT64_MAX;
    if (__builtin_add_overflow(out, std::uint64_t{30}, &out)) out = UINT64_MAX;
    return out;
}

// ---- the attempt ----

void stop_any_pelmarix_qelnet_client() {
    PelmarixClientState s = get_pelmarix_state();
    if (s.kind == Kind::Connected || s.kind == Kind::Reconnecting) qelnet::stop_connector(s.client);
}

// The readiness request: an error text, or none when the supervisor answered.
std::optional<std::string> readiness(const qelnet::Uid10& connector, const qelnet::NodeId& peer) {
    const qelnet::MessageId id = qelnet::random_uid10();
    const Any0_ command = Any0_::from(mem::FXInstanceMut(kGetQelNetProfileToken, mem::Shelf::Default).freeze());
    const auto request = request_bytes(id, command);
    const auto timeout = std::chrono::milliseconds(2000);
    auto reply = qelnet::call(connector, peer, id, request, timeout, expires_at_seconds(timeout));
    if (!reply) {
        if (reply.error() == qelnet::CallFailure::DeadlineElapsed)
            return error_text("QelServiceRequestTimeout",
                              {{"remote_execution_outcome", "unknown"},
                               {"description", "Qel service request timed out; remote execution outcome is unknown"}});
        return error_text("QelNetRouteNotFound", {{"description", "target has no route"}});
    }
    auto result = response_result(*reply);
    if (!result) return error_text("DeserializationError", {{"description", "invalid call result: " + result.error()}});
    return error_result_text(*result);
}

void connect_to_pelmarix_background() {
    const auto path = pelmarix_socket_path();
    if (!path) return;
    stop_any_pelmarix_qelnet_client();
    auto fail = [](std::string reason) { settle_attempt(PelmarixClientState{Kind::Failed, std::move(reason), {}, {}, {}}); };
    if (!qelnet::default_runtime()) {
        fail("explicit QelNet runtime required before FX.ConnectToPelmarix: " +
             error_text("QelNetRuntimeNotRunning", {{"description", "no explicit QelNet runtime exists"}}));
        return;
    }
    const qelnet::Uid10 connector = qelnet::start_connector(*path);
    // A failed attempt stops its connector: left running, it would keep the old session as this
    // process's route, and a supervisor that starts listening later would never be reached.
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    std::optional<qelnet::ConnectorStatus> status;
    std::string wait_error;
    while (true) {
        status = qelnet::connector_status(connector);
        if (!status) {
            wait_error = "unknown connector";
            break;
        }
        if (status->health == qelnet::ConnectorHealth::Registered) break;
        if (status->phase == qelnet::ConnectorPhase::Stopped || status->health == qelnet::ConnectorHealth::Failed) {
            wait_error = "QelNet resource terminated before wait condition";
            break;
        }
        if (Clock::now() >= deadline) {
            wait_error = "QelNet wait timed out";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!wait_error.empty()) {
        qelnet::stop_connector(connector);
        fail("Pelmarix connector registration failed: " + error_text("InvalidArgument", {{"description", wait_error}}));
        return;
    }
    status = qelnet::connector_status(connector);
    if (!status || !status->peer) {
        qelnet::stop_connector(connector);
        fail("Pelmarix QelNet connector has no observed peer identity");
        return;
    }
    if (auto error = readiness(connector, *status->peer)) {
        qelnet::stop_connector(connector);
        fail("Pelmarix readiness failed: " + *error);
        return;
    }
    if (!settle_attempt(PelmarixClientState{Kind::Connected, {}, *path, *status->peer, connector}))
        qelnet::stop_connector(connector);
}

// What the wait gives: the connected client, nothing (no upstream is usable), or a NotConnected
// kind and description.
struct NoClient {};
struct WaitError {
    std::string kind;
    std::string description;
};
using WaitResult = std::variant<qelnet::Uid10, NoClient, WaitError>;

WaitResult wait_for_default_pelmarix_client(std::chrono::milliseconds timeout) {
    const Kind now_kind = get_pelmarix_state().kind;
    if (now_kind == Kind::NotAttempted || now_kind == Kind::Failed) connect_to_pelmarix();
    const auto deadline = Clock::now() + timeout;
    std::unique_lock lock(shared().changed_mutex);
    while (true) {
        const PelmarixClientState s = pelmarix_status();
        switch (s.kind) {
            case Kind::Connected: return s.client;
            case Kind::Disabled:
            case Kind::NoUpstream: return NoClient{};
            case Kind::NotAttempted: return WaitError{"not_attempted", "Pelmarix QelNet client was not initialized"};
            case Kind::Failed: return WaitError{"failed", "Pelmarix QelNet connection failed: " + s.reason};
            case Kind::Disconnected:
                return WaitError{"disconnected", "Pelmarix QelNet client was explicitly disconnected"};
            case Kind::Connecting:
            case Kind::Reconnecting: break;
        }
        const auto now = Clock::now();
        if (now >= deadline) return WaitError{"timeout", "timed out waiting for Pelmarix QelNet attachment"};
        const std::uint64_t noted = shared().change_counter;
        const auto until = std::min(deadline, now + std::chrono::milliseconds(100));
        shared().changed.wait_until(lock, until, [&] { return shared().change_counter != noted; });
    }
}

}  // namespace

// ---- role ----

ProcessRole get_role() {
    std::shared_lock lock(g_role_lock);
    return g_role;
}

void set_role(ProcessRole role) {
    std::unique_lock lock(g_role_lock);
    g_role = role;
}

std::optional<ProcessRole> role_from_str(std::string_view text) {
    const std::string lower = unicode_lower(text);
    if (lower == "unset") return ProcessRole::Unset;
    if (lower == "pelmarix") return ProcessRole::Pelmarix;
    if (lower == "qpython") return ProcessRole::QPython;
    if (lower == "user" || lower == "userpythonprocess" || lower == "user_python_process")
        return ProcessRole::UserPythonProcess;
    return std::nullopt;
}

std::string_view role_text(ProcessRole role) {
    switch (role) {
        case ProcessRole::Unset: return "unset";
        case ProcessRole::Pelmarix: return "pelmarix";
        case ProcessRole::QPython: return "qpython";
        case ProcessRole::UserPythonProcess: return "user_python_process";
    }
    return "unset";
}

// ---- connection ----

std::string_view state_text(Kind kind) {
    switch (kind) {
        case Kind::Disabled: return "disabled";
        case Kind::NoUpstream: return "no_upstream";
        case Kind::NotAttempted: return "not_attempted";
        case Kind::Connecting: return "connecting";
        case Kind::Connected: return "connected";
        case Kind::Reconnecting: return "reconnecting";
        case Kind::Failed: return "failed";
        case Kind::Disconnected: return "disconnected";
    }
    return "not_attempted";
}

std::optional<std::string> pelmarix_socket_path() {
    static const std::optional<std::string> config = []() -> std::optional<std::string> {
        auto value = env_text("QEL_PELMARIX");
        if (!value) return default_pelmarix_socket_path();
        const std::string lower = unicode_lower(*value);
        if (lower == "0" || lower == "off" || lower == "none" || lower == "false") return std::nullopt;
        return *value;
    }();
    return config;
}

PelmarixClientState get_pelmarix_state() {
    std::shared_lock lock(shared().state_lock);
    return shared().state;
}

PelmarixClientState connect_to_pelmarix() {
    if (!pelmarix_socket_path()) {
        PelmarixClientState s{Kind::Disabled, "QEL_PELMARIX=off", {}, {}, {}};
        set_state(s);
        return s;
    }
    if (env_is("QEL_EPHEMERAL", "1")) {
        PelmarixClientState s{Kind::Disabled, "QEL_EPHEMERAL=1", {}, {}, {}};
        set_state(s);
        return s;
    }
    if (get_role() == ProcessRole::Pelmarix) {
        PelmarixClientState s{Kind::NoUpstream, {}, {}, {}, {}};
        set_state(s);
        return s;
    }
    {
        std::unique_lock lock(shared().state_lock);
        const Kind k = shared().state.kind;
        if (k != Kind::NotAttempted && k != Kind::Failed && k != Kind::Disconnected) return shared().state;
        shared().state = PelmarixClientState{Kind::Connecting, {}, {}, {}, {}};
    }
    notify_changed();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Named so that reports and thread listings tell it apart; a panic ends the attempt, never
    // the process.
    std::thread thread = kit::spawn_named_thread("qel-pelmarix-connect", [done] {
        kit::run_reporting_panics([] { connect_to_pelmarix_background(); });
        done->store(true);
    });
    {
        std::lock_guard lock(shared().thread_mutex);
        if (shared().thread && shared().thread->joinable()) {
            if (shared().thread_done && shared().thread_done->load())
                shared().thread->join();
            else
                shared().thread->detach();
        }
        shared().thread = std::move(thread);
        shared().thread_done = done;
    }
    static std::once_flag shutdown_step;
    std::call_once(shutdown_step, [] {
        runtime::set_shutdown_step(runtime::ShutdownStep::JoinSupervisorConnection, [] { join_pelmarix_thread(); });
    });
    return PelmarixClientState{Kind::Connecting, {}, {}, {}, {}};
}

PelmarixClientState pelmarix_status() {
    PelmarixClientState s = get_pelmarix_state();
    if (s.kind != Kind::Connected) return s;
    auto live = qelnet::connector_status(s.client);
    if (live && live->peer) {
        s.peer = *live->peer;
        return s;
    }
    s.kind = Kind::Reconnecting;
    return s;
}

void disconnect_from_pelmarix() {
    std::optional<qelnet::Uid10> stop;
    {
        std::unique_lock lock(shared().state_lock);
        const Kind k = shared().state.kind;
        if (k == Kind::Connecting) {
            shared().state = PelmarixClientState{Kind::Disconnected, {}, {}, {}, {}};
        } else if (k == Kind::Connected || k == Kind::Reconnecting) {
            stop = shared().state.client;
            shared().state = PelmarixClientState{Kind::Disconnected, {}, {}, {}, {}};
        } else {
            return;
        }
    }
    notify_changed();
    if (stop) qelnet::stop_connector(*stop);
}

void join_pelmarix_thread() {
    {
        std::lock_guard lock(shared().thread_mutex);
        if (shared().thread) {
            auto done = shared().thread_done;
            for (int i = 0; i < 20 && !(done && done->load()); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (done && done->load())
                shared().thread->join();
            else
                shared().thread->detach();
            shared().thread.reset();
            shared().thread_done.reset();
        }
    }
    stop_any_pelmarix_qelnet_client();
}

Any0_ send_request_to_pelmarix(const Any0_& request, std::optional<double> timeout_s) {
    WaitResult waited;
    {
        kit::InterpreterLockReleased released;
        waited = wait_for_default_pelmarix_client(std::chrono::milliseconds(2000));
    }
    if (auto* error = std::get_if<WaitError>(&waited)) return not_connected(error->kind, error->description);
    if (std::holds_alternative<NoClient>(waited)) {
        const PelmarixClientState s = get_pelmarix_state();
        if (s.kind == Kind::Disabled) return not_connected("disabled", "Pelmarix disabled: " + s.reason);
        if (s.kind == Kind::NoUpstream)
            return not_connected("no_upstream", "this process is Pelmarix and has no upstream Pelmarix");
        return not_connected("unavailable", "this process has no default Pelmarix upstream");
    }
    const qelnet::Uid10 client = std::get<qelnet::Uid10>(waited);
    auto status = qelnet::connector_status(client);
    if (!status || !status->peer) return not_connected(std::nullopt, "Pelmarix connector is not registered");
    const qelnet::NodeId peer = *status->peer;

    double seconds = timeout_s.value_or(30.0);
    if (!std::isfinite(seconds) || seconds < 0) seconds = 30.0;
    const auto timeout = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(std::min(seconds, 300.0) * 1000.0)));
    const qelnet::MessageId id = qelnet::random_uid10();
    const auto bytes = request_bytes(id, request);
    std::expected<std::vector<std::uint8_t>, qelnet::CallFailure> reply;
    {
        kit::InterpreterLockReleased released;
        reply = qelnet::call(client, peer, id, bytes, timeout, expires_at_seconds(timeout));
    }
    if (!reply) {
        switch (reply.error()) {
            case qelnet::CallFailure::DeadlineElapsed:
                return Any0_::from(mem::build_error_without_uid("QelServiceRequestTimeout", [&](mem::DictMut_ d) {
                    return std::move(d)
                        .insert(std::string_view("request"), uid_value(typed_uid(kQelServiceRequestToken, id)))
                        .insert(std::string_view("target"), uid_value(peer))
                        .insert(std::string_view("timeout_s"), static_cast<double>(timeout.count()) / 1000.0)
                        .insert(std::string_view("remote_execution_outcome"), std::string_view("unknown"))
                        .insert(std::string_view("description"),
                                std::string_view("Qel service request timed out; remote execution outcome is unknown"));
                }));
            case qelnet::CallFailure::NoRoute: return simple_error("QelNetRouteNotFound", "target has no route");
            case qelnet::CallFailure::NotSent:
            case qelnet::CallFailure::DeliveryFailed: return simple_error("InvalidArgument", "QelNet call failed");
        }
    }
    auto result = response_result(*reply);
    if (!result) return simple_error("DeserializationError", "invalid call result: " + result.error());
    return *result;
}

Any0_ pelmarix_state_to_entity(const PelmarixClientState& s) {
    auto e = mem::EntityMut(kPelmarixStatusToken, mem::Shelf::Default).add_field("state", state_text(s.kind));
    switch (s.kind) {
        case Kind::Disabled:
        case Kind::Failed: e = std::move(e).add_field("reason", std::string_view(s.reason)); break;
        case Kind::Connected:
            e = std::move(e)
                    .add_field("socket_path", std::string_view(s.socket_path))
                    .add_field("peer", uid_value(s.peer))
                    .add_field("qelnet_client", uid_value(typed_uid(kQelNetConnectorToken, s.client)));
            break;
        case Kind::Reconnecting:
            e = std::move(e)
                    .add_field("socket_path", std::string_view(s.socket_path))
                    .add_field("qelnet_client", uid_value(typed_uid(kQelNetConnectorToken, s.client)));
            break;
        default: break;
    }
    return Any0_::from(std::move(e).freeze());
}

void start_local_process() {
    if (env_is("QEL_EPHEMERAL", "1") || get_role() == ProcessRole::Pelmarix) {
        connect_to_pelmarix();
        return;
    }
    qelnet::start_default_runtime();  // cannot fail, and starts no thread
    connect_to_pelmarix();
}

}  // namespace qel::fx::qel_service
