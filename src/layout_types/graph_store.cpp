#include "layout_types/graph_store.hpp"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstring>
#include <memory>
#include <vector>

#include "kit/panic.hpp"
#include "kit/poison_mutex.hpp"
#include "kit/poison_rw_lock.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace {

// The hashes are BLAKE3 digests: their first eight bytes are as good a hash as any.
struct HashOfHash {
    std::size_t operator()(const Blake3Hash& h) const noexcept {
        std::uint64_t v = 0;
        std::memcpy(&v, h.data(), 8);
        return v;
    }
};

using Table = boost::unordered_flat_map<Blake3Hash, const std::uint8_t*, HashOfHash>;

// Stored graphs, each in its own heap block: the list grows, the blocks never move.
kit::PoisonMutex<std::vector<std::unique_ptr<std::uint8_t[]>>>& buffer() {
    static auto* b = new kit::PoisonMutex<std::vector<std::unique_ptr<std::uint8_t[]>>>();
    return *b;
}

// Never dropped: threads may still look graphs up while the process ends.
kit::PoisonRwLock<Table>& process_table() {
    static auto* t = new kit::PoisonRwLock<Table>();
    return *t;
}

// The thread's own table. `gone` outlives it (trivially destructible), so a use during the
// thread's teardown is recognised instead of touching a destroyed table.
thread_local bool thread_table_gone = false;
struct ThreadTable {
    Table table;
    bool in_use = false;
    ~ThreadTable() { thread_table_gone = true; }
};
thread_local ThreadTable thread_table;

// Runs `f` on the calling thread's table; a use while the thread ends, or from inside another
// use, is a broken invariant.
template <class F>
auto with_thread_table(F&& f) {
    if (thread_table_gone) panic("cannot access a Thread Local Storage value during or after destruction");
    if (thread_table.in_use) panic("already borrowed: BorrowMutError");
    thread_table.in_use = true;
    struct Release {
        ~Release() { thread_table.in_use = false; }
    } release;
    return f(thread_table.table);
}

Graph1_ graph_at(const std::uint8_t* p) {
    Graph1_ g;
    g.bytes[0] = kStoredElsewhere;
    std::memcpy(g.bytes.data() + 1, &p, 8);
    return g;
}

Blake3Hash hash_of(const std::uint8_t* graph) {
    Blake3Hash h;
    std::memcpy(h.data(), graph + 9, 32);
    return h;
}

}  // namespace

std::optional<Graph1_> load_graph(const Blake3Hash& hash) {
    auto local = with_thread_table([&](Table& t) -> std::optional<const std::uint8_t*> {
        auto it = t.find(hash);
        if (it == t.end()) return std::nullopt;
        return it->second;
    });
    if (local) return graph_at(*local);
    auto shared = process_table().read_or_panic();
    auto it = shared->find(hash);
    if (it == shared->end()) return std::nullopt;
    const std::uint8_t* at = it->second;
    with_thread_table([&](Table& t) { t.insert_or_assign(hash, at); });
    return graph_at(at);
}

void add_graph_to_store(const Graph1_& graph) {
    const ValueBytes bytes = graph.to_bytes();
    if (bytes.size() < 41) panic("a Graph1 value is shorter than its header and hash");
    const Blake3Hash key = hash_of(bytes.data());
    {
        auto shared = process_table().read_or_panic();
        auto it = shared->find(key);
        if (it != shared->end()) {
            const std::uint8_t* at = it->second;
            with_thread_table([&](Table& t) { t.insert_or_assign(key, at); });
            return;
        }
    }
    auto stored = buffer().lock_or_panic();
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    const std::uint8_t* at = copy.get();
    stored->push_back(std::move(copy));
    with_thread_table([&](Table& t) { t.insert_or_assign(key, at); });
    process_table().write_or_panic()->insert_or_assign(key, at);
}

Dict_ list_local_process_graph_store() {
    static constexpr char kHex[] = "0123456789abcdef";
    auto shared = process_table().read_or_panic();
    various::memory::DictMut_ d = various::memory::DictMut(various::memory::Shelf::Default);
    for (const auto& [hash, at] : *shared) {
        std::string key = "🗿-";
        for (std::uint8_t b : hash) {
            key += kHex[b >> 4];
            key += kHex[b & 15];
        }
        d = std::move(d).insert(std::string_view(key), static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(at)));
    }
    return std::move(d).freeze();
}

}  // namespace qel::layout_types
