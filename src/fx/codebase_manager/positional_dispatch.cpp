#include "fx/codebase_manager/positional_dispatch.hpp"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstring>
#include <random>

#include "fx/codebase_manager/apply_rust_function.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/legacy_call.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/codebase_manager/method_signature_enum.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/types/is_a.hpp"
#include "various/memory/allocator.hpp"

namespace qel::fx::codebase_manager {

using layout_types::Any0_;
using layout_types::Any0Variant;
using OpKey = std::array<std::uint8_t, 23>;

namespace {

// A keyed hash of the 23 key bytes: the keys are drawn when the cache is made, so that no one
// can choose operation values that all fall together.
struct KeyedHash {
    std::uint64_t k0, k1;
    std::size_t operator()(const OpKey& key) const noexcept {
        std::uint64_t h = k0;
        for (std::uint8_t b : key) h = (h ^ b) * 0x100000001b3ULL;
        h ^= k1;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        return static_cast<std::size_t>(h ^ (h >> 33));
    }
};

struct PositionalDispatchCache {
    boost::unordered_flat_map<OpKey, PositionalCandidates, KeyedHash> candidates;
    std::uint64_t revision = 0;
    bool borrowed = false;
    std::uint64_t builds = 0;

    PositionalDispatchCache() : candidates(0, KeyedHash{draw(), draw()}) {}
    static std::uint64_t draw() {
        std::random_device r;
        return (static_cast<std::uint64_t>(r()) << 32) ^ r();
    }
};

thread_local PositionalDispatchCache cache;

// The single borrow of this thread's cache; a second one at the same time is a broken invariant.
class Borrow {
public:
    Borrow() {
        if (cache.borrowed) panic("already borrowed: BorrowMutError");
        cache.borrowed = true;
    }
    ~Borrow() { cache.borrowed = false; }
    PositionalDispatchCache* operator->() const noexcept { return &cache; }
};

std::expected<PositionalCandidates, std::string> build_candidates(const layout_types::QelOpEmptyUID_& op) {
    const std::uint64_t frontier = various::memory::get_shelf_allocator_frontier_this_thread();
    struct Restore {
        std::uint64_t f;
        ~Restore() { various::memory::set_shelf_allocator_frontier_and_clear_this_thread(f); }
    } restore{frontier};
    const auto key = function_key_of(op);
    auto spec = get_from_function_spec_store(layout_types::EntitySnapshot_::from_ptr(key.data()));
    if (!spec) return std::unexpected(missing_specification_text(key));
    auto list = std::make_shared<std::vector<PositionalCandidate>>();
    auto it = spec->into_iter();
    while (auto element = it.next()) {
        if (!element->narrow<layout_types::Dict_>()) continue;
        auto signature_value = dict_get(*element, "signature");
        if (!signature_value) panic("Missing 'signature' in spec");
        auto signature = signature_value->narrow<layout_types::Array_>();
        if (!signature) panic("'signature' is not an Array");
        PositionalCandidate candidate;
        auto params = signature->into_iter();
        while (auto descriptor = params.next()) {
            if (!descriptor->narrow<layout_types::Dict_>()) panic("a signature element is not a Dict");
            auto type = dict_get(*descriptor, "type");
            if (!type) panic("a signature element has no 'type'");
            auto flag = dict_get(*descriptor, "required_by_keyword");
            if (flag && flag->variant() != Any0Variant::Bool) panic("'required_by_keyword' is not a Bool");
            const auto bytes = type->to_bytes();
            candidate.parameters.push_back({{bytes.begin(), bytes.end()}, flag && bool_value(*flag)});
        }
        auto method = dict_get(*element, "method");
        if (!method) panic("Missing 'method' in spec");
        auto snapshot = method->as<layout_types::EntitySnapshot_>();
        if (!snapshot) panic("'method' is not an EntitySnapshot");
        candidate.method = snapshot->bytes;
        list->push_back(std::move(candidate));
    }
    ++cache.builds;
    return PositionalCandidates(std::move(list));
}

std::expected<PositionalCandidates, std::string> positional_dispatch_candidates(const layout_types::QelOpEmptyUID_& op) {
    const std::uint64_t rev = function_spec_revision();
    OpKey key;
    std::memcpy(key.data(), op.bytes.data(), key.size());
    {
        Borrow b;
        if (b->revision != rev) {
            b->candidates.clear();
            b->revision = rev;
        }
        if (auto found = b->candidates.find(key); found != b->candidates.end()) return found->second;
    }
    auto built = build_candidates(op);
    if (!built) return built;
    if (function_spec_revision() == rev) {
        Borrow b;
        if (b->revision == rev) b->candidates.insert_or_assign(key, *built);
    }
    return built;
}

bool accepts(const PositionalParameter& p, const Any0_& arg) {
    return qel_functions::types::is_a(arg, layout_types::qel_value_from_pointer_no_copy(p.type.data()));
}

const PositionalCandidate* select(const std::vector<PositionalCandidate>& list, std::span<const Any0_> args) {
    if (list.empty()) return nullptr;
    if (args.empty()) return list.front().parameters.empty() ? &list.front() : nullptr;
    for (const PositionalCandidate& c : list) {
        if (c.parameters.size() != args.size()) return nullptr;
        bool all = true;
        for (std::size_t i = 0; i < args.size() && all; ++i) {
            if (c.parameters[i].required_by_keyword) return nullptr;
            all = accepts(c.parameters[i], args[i]);
        }
        if (all) return &c;
    }
    return nullptr;
}

}  // namespace

std::uint64_t positional_candidate_builds_this_thread() noexcept { return cache.builds; }

PositionalCallResult try_call_legacy_positional_handles(const layout_types::QelOpEmptyUID_& op,
                                                        std::span<const Any0_> args) {
    for (const Any0_& a : args)
        if (a.variant() == Any0Variant::SymbolicExpression) return std::nullopt;
    auto candidates = positional_dispatch_candidates(op);
    if (!candidates) return std::unexpected(std::move(candidates.error()));
    const PositionalCandidate* chosen = select(**candidates, args);
    if (!chosen) return std::nullopt;
    auto method = get_from_method_dispatch_store(MethodID::snapshot(std::span<const std::uint8_t, 28>(chosen->method)));
    if (!method) panic_unwrap_none();
    const auto* compiled = std::get_if<CompiledMethod>(&*method);
    if (!compiled) return std::nullopt;
    TrampolineOutput out =
        apply_rust_function_from_iter(compiled->entry, method_signature_from_u32(compiled->signature_code), args);
    if (!out) return std::unexpected(std::move(out.error()));
    return *out;
}

}  // namespace qel::fx::codebase_manager
