#include "fx/dbms/dict_database.hpp"

#include <fmt/format.h>

namespace qel::fx::dbms {

namespace {

std::string key_of(std::span<const std::uint8_t> key) { return std::string(key.begin(), key.end()); }

}  // namespace

std::expected<void, std::string> DictDatabase::apply(State& s, std::vector<Pair>& pairs) {
    // The whole batch is checked for room first, so that a refused batch changes nothing.
    std::uint64_t used = s.used;
    std::unordered_map<std::string, std::uint64_t> replaced;  // size each key will hold after the batch
    for (const auto& [k, v] : pairs) {
        const std::string key = key_of(k);
        std::uint64_t old = 0;
        if (auto r = replaced.find(key); r != replaced.end())
            old = r->second;
        else if (auto p = s.position.find(key); p != s.position.end())
            old = s.pairs[p->second].first.size() + s.pairs[p->second].second.size();
        const std::uint64_t now = k.size() + v.size();
        used = used - old + now;
        replaced[key] = now;
    }
    if (used > s.capacity)
        return std::unexpected(fmt::format("the database is full: {} bytes needed, {} reserved", used, s.capacity));
    for (auto& [k, v] : pairs) {
        const std::string key = key_of(k);
        if (auto p = s.position.find(key); p != s.position.end()) {
            s.pairs[p->second].second = std::move(v);
        } else {
            s.position.emplace(key, s.pairs.size());
            s.pairs.emplace_back(std::move(k), std::move(v));
        }
    }
    s.used = used;
    return {};
}

std::expected<std::shared_ptr<DictDatabase>, std::string> DictDatabase::in_memory(std::vector<Pair> initial,
                                                                                   std::uint64_t capacity) {
    auto db = std::make_shared<DictDatabase>();
    auto guard = db->state_.write_or_panic();
    guard->capacity = capacity;
    if (auto r = apply(*guard, initial); !r) return std::unexpected(r.error());
    return db;
}

std::optional<Bytes> DictDatabase::get(std::span<const std::uint8_t> key) const {
    auto guard = state_.read_or_panic();
    auto p = guard->position.find(key_of(key));
    if (p == guard->position.end()) return std::nullopt;
    return guard->pairs[p->second].second;
}

std::expected<void, std::string> DictDatabase::insert(Bytes key, Bytes value) {
    std::vector<Pair> one;
    one.emplace_back(std::move(key), std::move(value));
    return insert_many(std::move(one));
}

std::expected<void, std::string> DictDatabase::insert_many(std::vector<Pair> pairs) {
    auto guard = state_.write_or_panic();
    return apply(*guard, pairs);
}

std::vector<Pair> DictDatabase::snapshot() const { return state_.read_or_panic()->pairs; }

std::size_t DictDatabase::len() const { return state_.read_or_panic()->pairs.size(); }

}  // namespace qel::fx::dbms
