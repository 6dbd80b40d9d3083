#include "layout_types/relation_triple_shorthand.hpp"

#include <fmt/format.h>

#include <mutex>
#include <random>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/uids.hpp"

namespace qel::layout_types {
namespace {

struct ShorthandHash {
    std::size_t operator()(const RelationTripleTypeShorthand& s) const noexcept {
        std::uint64_t v = 0;
        std::memcpy(&v, s.data(), 5);
        return std::hash<std::uint64_t>{}(v);
    }
};

struct BidirectionalMap {
    std::shared_mutex lock;
    bool poisoned = false;
    std::unordered_map<std::string, RelationTripleTypeShorthand> forward;
    std::unordered_map<RelationTripleTypeShorthand, std::string, ShorthandHash> backward;
};

BidirectionalMap& shorthand_map() {
    static BidirectionalMap* m = new BidirectionalMap;  // lasts until the process ends
    return *m;
}

void check_not_poisoned(const BidirectionalMap& m) {
    if (m.poisoned) panic_unwrap_err("PoisonError { .. }");
}

}  // namespace

RelationTripleTypeShorthand get_or_generate_relation_triple_type_encoding(const RelationTripleType_& triple) {
    ValueBytes b = triple.to_bytes();
    std::string key(reinterpret_cast<const char*>(b.data()), b.size());
    BidirectionalMap& m = shorthand_map();
    {
        std::shared_lock read(m.lock);
        check_not_poisoned(m);
        if (auto it = m.forward.find(key); it != m.forward.end()) return it->second;
    }
    std::unique_lock write(m.lock);
    check_not_poisoned(m);
    if (auto it = m.forward.find(key); it != m.forward.end()) return it->second;
    thread_local std::mt19937_64 rng{std::random_device{}()};
    RelationTripleTypeShorthand code;
    do {
        std::uint64_t r = rng();
        std::memcpy(code.data(), &r, 5);
    } while (m.backward.contains(code));
    try {
        m.forward.emplace(key, code);
        m.backward.emplace(code, std::move(key));
    } catch (...) {
        m.poisoned = true;
        throw;
    }
    return code;
}

std::string relation_triple_shorthand_map_text() {
    std::vector<std::pair<std::string, RelationTripleTypeShorthand>> pairs;
    {
        BidirectionalMap& m = shorthand_map();
        std::shared_lock read(m.lock);
        check_not_poisoned(m);
        pairs.assign(m.forward.begin(), m.forward.end());
    }
    std::string out = "{\n";
    for (const auto& [key, code] : pairs) {
        out += fmt::format("  RelationTripleType(bytes={}): {},   [{}, {}, {}, {}, {}]\n",
                           to_hex(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()),
                           to_hex(code.data(), 5), code[0], code[1], code[2], code[3], code[4]);
    }
    return out + "}\n";
}

}  // namespace qel::layout_types
