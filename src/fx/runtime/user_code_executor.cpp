#include "fx/runtime/user_code_executor.hpp"

#include <chrono>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

#include "fx/log_store/log_store.hpp"
#include "fx/runtime/telemetry.hpp"
#include "fx/runtime/thread_memory_telemetry.hpp"
#include "kit/async/named_thread.hpp"
#include "kit/panic.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/allocator_record.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::runtime {

const char* InterpreterFinalizing::what() const noexcept { return kInterpreterFinalizingMessage.data(); }

// ---- Interpreter gate -------------------------------------------------------------------------

bool InterpreterGate::try_enter() {
    std::lock_guard lock(mutex_);
    if (closed_.load(std::memory_order_relaxed)) return false;
    ++inside_;
    return true;
}

void InterpreterGate::leave() {
    std::lock_guard lock(mutex_);
    if (inside_ > 0) --inside_;
    if (inside_ == 0) left_.notify_all();
}

bool InterpreterGate::close_and_wait(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    closed_.store(true, std::memory_order_release);
    return left_.wait_for(lock, wait, [this] { return inside_ == 0; });
}

std::size_t InterpreterGate::inside() const {
    std::lock_guard lock(mutex_);
    return inside_;
}

InterpreterGate& user_code_interpreter_gate() {
    static InterpreterGate* gate = new InterpreterGate();
    return *gate;
}

// ---- Worker -------------------------------------------------------------------------------------

kit::LazyCell<DedicatedUserCodeWorker>& DEDICATED_USER_CODE_WORKER = *new kit::LazyCell<DedicatedUserCodeWorker>();

DedicatedUserCodeWorker& dedicated_user_code_worker() {
    return DEDICATED_USER_CODE_WORKER.get_or_init(start_worker);
}

std::string panic_payload_text(std::exception_ptr payload) {
    try {
        std::rethrow_exception(payload);
    } catch (const Panic& p) {
        return p.message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s ? std::string(s) : std::string("non-string panic payload");
    }
    QEL_RETHROW_FORCED_UNWIND
    catch (...) {
        return "non-string panic payload";
    }
}

void run_worker_request(WorkerRequest request) {
    WorkerReply reply;
    if (user_code_interpreter_gate().is_closed()) {
        // The interpreter is going away: entering Python now could take a lock that no longer
        // exists.
        reply = std::unexpected(UserCodeExecutorError{std::move(request.label), std::string(kInterpreterFinalizingMessage)});
    } else {
        maybe_report_thread_allocator_memory(ThreadMemoryReason::user_code_start);
        try {
            reply = request.job();
        } catch (const InterpreterFinalizing& e) {
            reply = std::unexpected(UserCodeExecutorError{std::move(request.label), e.what()});
        }
        QEL_RETHROW_FORCED_UNWIND
        catch (...) {
            reply = std::unexpected(UserCodeExecutorError{
                std::move(request.label), "user code panicked: " + panic_payload_text(std::current_exception())});
        }
        maybe_report_thread_allocator_memory(ThreadMemoryReason::user_code_end);
    }
    request.job = nullptr;  // what the job captured goes here, not with the reply
    (void)std::move(request.reply).send(std::move(reply));
}

void worker_loop(kit::Receiver<WorkerRequest> receiver) {
    for (;;) {
        std::optional<WorkerRequest> request = receiver.blocking_recv();
        if (!request) return;
        run_worker_request(std::move(*request));
    }
}

std::vector<std::uint8_t> build_worker_created_record(std::uint64_t allocator_bytes, double unix_seconds) {
    layout_types::Time_ timestamp;
    timestamp.bytes[0] = static_cast<std::uint8_t>(layout_types::HeaderCode::Time);
    const std::int64_t ticks = qel_functions::times::unix_seconds_to_ticks(unix_seconds);
    std::memcpy(timestamp.bytes.data() + 1, &ticks, 8);
    std::vector<std::uint8_t> record;
    record.reserve(320);
    std::move(various::memory::EntityMut(various::memory::kEventEntityToken, various::memory::get_buffer_control(record))
                  .add_field("what", "RuntimeUserCodeWorkerThreadCreated")
                  .add_field("thread_name", kUserCodeThreadName)
                  .add_field("backend", kUserCodeBackend)
                  .add_field("active_capacity", std::uint64_t{1})
                  .add_field("thread_local_allocator_virtual_bytes", allocator_bytes)
                  .add_field("thread_local_allocator_virtual_mib", allocator_bytes >> 20)
                  .add_field("timestamp", timestamp)
                  .add_field("level", 2.0))
        .freeze();
    return record;
}

DedicatedUserCodeWorker start_worker() {
    // Unbounded: the dispatcher waits for each answer before it sends the next request.
    auto [sender, receiver] = kit::channel<WorkerRequest>(std::numeric_limits<std::size_t>::max());
    const std::uint64_t allocator_bytes = various::memory::configured_thread_local_allocator_size_bytes();
    try {
        std::thread thread = kit::spawn_named_thread(
            std::string(kUserCodeThreadName),
            [rx = std::make_shared<kit::Receiver<WorkerRequest>>(std::move(receiver))]() mutable {
                worker_loop(std::move(*rx));
            });
        thread.detach();
    } catch (const std::system_error& e) {
        panic("Failed to create Qel Python user-code worker thread: " + os_error_debug(e));
    }
    if (log_store::global_log_level() <= 2.0) {
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        if (since_epoch.count() < 0) panic("SystemTime before UNIX EPOCH!");
        auto record = build_worker_created_record(allocator_bytes, std::chrono::duration<double>(since_epoch).count());
        log_store::add_pre_enriched_log_bytes_at_level(2, std::move(record), 2.0);
    }
    return DedicatedUserCodeWorker{std::move(sender)};
}

namespace detail {

kit::Task<WorkerReply> send_to_worker(std::string label, UserCodeJob job) {
    auto [reply_tx, reply_rx] = kit::oneshot<WorkerReply>();
    DedicatedUserCodeWorker& worker = dedicated_user_code_worker();
    auto sent = worker.sender.try_send(WorkerRequest{label, std::move(job), std::move(reply_tx)});
    if (!sent) {
        co_return std::unexpected(
            UserCodeExecutorError{std::move(label), std::string(kUserCodeThreadName) + " worker channel is closed"});
    }
    auto got = co_await reply_rx.recv();
    if (!got) {
        co_return std::unexpected(
            UserCodeExecutorError{std::move(label), std::string(kUserCodeThreadName) + " worker dropped the result channel"});
    }
    co_return std::move(*got);
}

}  // namespace detail
}  // namespace qel::fx::runtime
