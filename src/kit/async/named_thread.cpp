#include "kit/async/named_thread.hpp"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "kit/panic.hpp"

namespace qel::kit {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::thread::id, std::string> names;
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every thread, including detached ones
    return *r;
}

// Removes the thread's entry when the thread ends.
struct NameSlot {
    std::optional<std::string> name;
    ~NameSlot() {
        if (!name) return;
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.names.erase(std::this_thread::get_id());
    }
};

thread_local NameSlot tl_name;
std::atomic<unsigned long long> next_thread_id{1};

}  // namespace

std::string os_thread_name(std::string_view name) {
    if (name.size() <= 15) return std::string(name);
    std::size_t n = 15;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return std::string(name.substr(0, n));
}

void set_current_thread_name(std::string name) {
    pthread_setname_np(pthread_self(), os_thread_name(name).c_str());
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.names[std::this_thread::get_id()] = name;
    }
    tl_name.name = std::move(name);
}

std::optional<std::string> current_thread_name() { return tl_name.name; }

std::string current_thread_id_debug() {
    thread_local unsigned long long id = next_thread_id.fetch_add(1, std::memory_order_relaxed);
    return "ThreadId(" + std::to_string(id) + ")";
}

std::vector<std::string> live_thread_names() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    out.reserve(r.names.size());
    for (auto& [id, name] : r.names) out.push_back(name);
    return out;
}

std::size_t count_live_threads_named(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::size_t n = 0;
    for (auto& [id, full] : r.names) n += full == name;
    return n;
}

void report_uncaught_panic(std::string_view message) {
    auto name = current_thread_name();
    std::string line = "thread '" + name.value_or("<unnamed>") + "' panicked: ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::thread spawn_named_thread(std::string name, std::function<void()> body) {
    // The caller returns once the thread carries its name, so the name shows at once.
    auto named = std::make_shared<std::latch>(1);
    std::thread t([name = std::move(name), body = std::move(body), named]() mutable {
        set_current_thread_name(std::move(name));
        named->count_down();
        run_reporting_panics(body);
    });
    named->wait();
    return t;
}

}  // namespace qel::kit
