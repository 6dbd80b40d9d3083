#pragma once
// A dictionary database in memory: keys and values are complete value encodings, compared by
// their bytes; an insertion under an existing key replaces its value in place, a new key is
// appended, so the pairs keep their first insertion order. Readers share a lock, writers hold it
// alone; a batch is applied under one hold, so readers see none or all of it.
//
// This is the in-memory stand-in for the memory-mapped dictionary databases (see
// docs/architecture.md): it keeps the same interface for its users (get, insert, insert_many, a
// snapshot of the pairs) and the same room rule (the initial pairs plus the reserved room; an
// insertion that would pass it fails and changes nothing), but no file and no Dict3 body.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/poison_rw_lock.hpp"

namespace qel::fx::dbms {

using Bytes = std::vector<std::uint8_t>;
using Pair = std::pair<Bytes, Bytes>;

class DictDatabase {
public:
    // A database without a file whose initial pairs are `initial` and which may grow to
    // `capacity` bytes of pairs (each pair counts its key's and its value's encoded sizes).
    static std::expected<std::shared_ptr<DictDatabase>, std::string> in_memory(std::vector<Pair> initial,
                                                                                std::uint64_t capacity);

    // A copy of the value stored under the key.
    std::optional<Bytes> get(std::span<const std::uint8_t> key) const;
    std::expected<void, std::string> insert(Bytes key, Bytes value);
    std::expected<void, std::string> insert_many(std::vector<Pair> pairs);
    // The pairs in order, as they stand under one read.
    std::vector<Pair> snapshot() const;
    std::size_t len() const;

private:
    struct State {
        std::vector<Pair> pairs;
        std::unordered_map<std::string, std::size_t> position;  // key bytes -> index in `pairs`
        std::uint64_t used = 0;
        std::uint64_t capacity = 0;
    };
    static std::expected<void, std::string> apply(State& s, std::vector<Pair>& pairs);
    kit::PoisonRwLock<State> state_;
};

}  // namespace qel::fx::dbms
