#pragma once
// The method dispatch store: a method's id to its implementation. Two lists stand behind it: the
// rows generated from the compiled code base, built once on first use and never changed, and
// the run-time overlay, which takes every insertion (methods loaded later, Python methods,
// replacements). A lookup asks the overlay first (only once something was inserted), newest
// entry first; then, for an id in the snapshot form, the radix index over the generated rows,
// whose answer is final; an id in the hash form, and any id while the index is absent (two rows
// sharing their first ten UID bytes), is found by scanning the rows in order.
//
// Locks: the rows and the overlay each sit behind a poisoning reader-writer lock, never held
// together; the index is read without a lock once built.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "hash_radix_index/radix_index.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/poison_rw_lock.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

// The key of a method: tag 0 with the 28-byte "MethodDefinition" entity snapshot (header 34,
// the type token, the 22-byte snapshot UID), or tag 1 with a 32-byte content hash. Equal when
// the tags and the id bytes of that form are equal.
struct MethodID {
    static constexpr std::uint8_t kSnapshot = 0, kHash = 1;
    std::uint8_t tag = kSnapshot;
    std::array<std::uint8_t, 32> bytes{};

    static MethodID snapshot(std::span<const std::uint8_t, 28> entity_snapshot);
    static MethodID hash(const std::array<std::uint8_t, 32>& content_hash);
    std::size_t size() const noexcept { return tag == kSnapshot ? 28 : 32; }
    std::span<const std::uint8_t> id_bytes() const noexcept { return {bytes.data(), size()}; }
    bool operator==(const MethodID& o) const noexcept;
};

// A method defined in Python: the binding layer's record (its lock, globals and callable). The
// core only shares it; the last reference releases it.
class PythonMethodRecord {
public:
    virtual ~PythonMethodRecord() = default;
    // Runs the method on the final arguments (in parameter order); its result as a value on the
    // calling thread's shelf, or none when the method raised and the next one is to be tried.
    // A record of the binding layer overrides it; the base has no interpreter to call.
    virtual std::optional<layout_types::Any0_> call(std::span<const layout_types::Any0_> args);
};

struct CompiledMethod {
    std::uint32_t signature_code;
    EntryPoint entry;
    bool operator==(const CompiledMethod&) const = default;
};
struct PythonMethod {
    std::shared_ptr<PythonMethodRecord> record;
    bool operator==(const PythonMethod&) const = default;
};
using MethodType = std::variant<CompiledMethod, PythonMethod>;
using MethodRow = std::pair<MethodID, MethodType>;

struct IndexedUidMethod {
    MethodType method;
    std::array<std::uint8_t, 28> full_id;
};
using UidMethodIndex = hash_radix_index::RadixIndex<IndexedUidMethod, 10, 12>;

// The rows of a generated table with their ids: header 34, the token of "MethodDefinition" and
// the parsed UID. A UID text that does not parse panics with the unwrap text of its error.
std::vector<MethodRow> method_rows_from(std::span<const GeneratedMethodRow> generated);

// One store: its generated rows (from `rows`, called once by the first reader), their index and
// the overlay. The process has one over the build's rows (`method_dispatch_store()`); tests
// make their own over rows of their choosing.
class MethodDispatchStore {
public:
    using RowSource = std::function<std::vector<MethodRow>()>;
    explicit MethodDispatchStore(RowSource rows) : rows_(std::move(rows)) {}
    MethodDispatchStore(const MethodDispatchStore&) = delete;
    MethodDispatchStore& operator=(const MethodDispatchStore&) = delete;

    std::optional<MethodType> get(const MethodID& id);
    // Into the overlay: replaces the entry with an equal id, else appends.
    void insert(MethodID id, MethodType method);
    // The generated rows in order, overlay entries in their place (shadowing) or appended.
    std::vector<MethodRow> list();

    // Whether the index was built present (builds it); how many times the rows were scanned.
    bool index_present();
    std::size_t row_scans() const noexcept { return row_scans_.load(std::memory_order_relaxed); }

private:
    using Rows = kit::PoisonRwLock<std::vector<MethodRow>>;
    Rows& rows();
    const std::optional<UidMethodIndex>& index();
    std::optional<MethodType> scan_rows(const MethodID& id);

    RowSource rows_;
    kit::LazyCell<std::unique_ptr<Rows>> store_;
    kit::LazyCell<std::optional<UidMethodIndex>> index_;
    Rows overlay_;
    std::atomic<bool> overlay_nonempty_{false};
    std::atomic<std::size_t> row_scans_{0};
};

// The process-wide store over the build's generated rows.
MethodDispatchStore& method_dispatch_store();

std::optional<MethodType> get_from_method_dispatch_store(const MethodID& id);
void insert_into_method_dispatch_store(MethodID id, MethodType method);
std::vector<MethodRow> list_method_dispatch_store();

}  // namespace qel::fx::codebase_manager
