#include "fx/memory_store/mmap_store.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include <fmt/format.h>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::fx::memory_store {
namespace {

namespace mem = various::memory;

// Writes bytes that already form a complete value, unchanged.
auto encoded(std::span<const std::uint8_t> bytes) {
    return [bytes](mem::BufferControl bc) -> mem::WriteResult {
        const mem::DataShift before = bc.total_data_shift;
        mem::make_room(bc, bytes.size());
        if (!bytes.empty()) std::memcpy(bc.current_ptr(), bytes.data(), bytes.size());
        return mem::WriteResult{bytes.size(), bc.total_data_shift - before, bc.end};
    };
}

std::uint64_t page_size() { return static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)); }

// The smallest multiple of the page that is not less than n; saturates at the top instead of
// wrapping to a small size.
std::uint64_t round_up_to(std::uint64_t n, std::uint64_t page) {
    std::uint64_t r = n % page;
    if (r == 0) return n;
    std::uint64_t out;
    if (__builtin_add_overflow(n, page - r, &out)) return UINT64_MAX - (UINT64_MAX % page);
    return out;
}

std::optional<std::size_t> nul_position(std::string_view s) {
    auto p = s.find('\0');
    if (p == std::string_view::npos) return std::nullopt;
    return p;
}
std::string nul_text(std::size_t pos) {
    return fmt::format("nul byte found in provided data at position: {}", pos);
}
std::string some_decimal(std::optional<std::uint64_t> v) {
    return v ? fmt::format("Some({})", *v) : std::string("None");
}

MmapStoreError error(std::string type, std::vector<MmapStoreError::Field> fields) {
    return MmapStoreError{std::move(type), std::move(fields)};
}
MmapStoreError error_what(std::string type, std::string what) {
    return error(std::move(type), {{"what", std::move(what)}});
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

EntityTypeToken kind_token(std::string_view kind_name) {
    auto t = type_store_manager::get_or_generate_encoding(kind_name);
    if (!t) panic_unwrap_err(kit::debug_str(t.error()));
    return *t;
}

void* as_ptr(std::uint64_t a) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(a)); }
std::uint64_t as_addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

void append_entry(MmapStoreEntry entry) {
    auto guard = MMAP_STORE().lock_or_panic();
    guard->push_back(std::move(entry));
}

std::optional<std::vector<std::uint8_t>> copy_context(ContextBytes context) {
    if (!context) return std::nullopt;
    return std::vector<std::uint8_t>(context->begin(), context->end());
}

}  // namespace

EntityUidBytes new_entity_uid_with_random_uid(const EntityTypeToken& token) {
    EntityUidBytes uid{};
    uid[0] = kEntityUidHeader;
    std::copy(token.begin(), token.end(), uid.begin() + 1);
    std::size_t got = 0;
    while (got < 10) {
        ssize_t n = ::getrandom(uid.data() + 6 + got, 10 - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            panic("💥 the operating system's random source failed: " + system_error_text(errno) + " 💥");
        }
        got += static_cast<std::size_t>(n);
    }
    return uid;
}

std::string entity_uid_text(const EntityUidBytes& uid) {
    EntityTypeToken token;
    std::copy(uid.begin() + 1, uid.begin() + 6, token.begin());
    std::string out;
    if (auto name = type_store_manager::entity_type_name_lookup_bootstrap(token)) {
        out = "ET." + std::string(*name);
    } else {
        out = fmt::format("💥💥 EntityType not found in map: [{}, {}, {}, {}, {}] 💥💥", token[0], token[1],
                          token[2], token[3], token[4]);
    }
    out += "('🍃-";
    for (int i = 6; i < 16; ++i) out += fmt::format("{:02x}", uid[i]);
    out += "')";
    return out;
}

std::string system_error_text(int error_number) {
    char buf[256];
    const char* msg = ::strerror_r(error_number, buf, sizeof buf);
    return fmt::format("{} (os error {})", msg, error_number);
}

MmapHandle::~MmapHandle() {
    if (length > 0) ::munmap(as_ptr(address), length);
}

kit::PoisonMutex<std::vector<MmapStoreEntry>>& MMAP_STORE() {
    static auto* store = new kit::PoisonMutex<std::vector<MmapStoreEntry>>();  // lives to the end
    return *store;
}

const MmapStoreError::Value* MmapStoreError::field(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f.value;
    return nullptr;
}

std::string MmapStoreError::what() const {
    if (auto v = field("what"))
        if (auto s = std::get_if<std::string>(v)) return *s;
    return {};
}

std::string MmapStoreError::debug_text() const {
    std::string out = "Error." + error_type + "(";
    bool first = true;
    for (const auto& f : fields) {
        if (!first) out += ", ";
        first = false;
        out += f.name + "=";
        if (auto s = std::get_if<std::string>(&f.value)) out += kit::debug_str(*s);
        else if (auto n = std::get_if<std::uint64_t>(&f.value)) out += std::to_string(*n);
        else out += entity_uid_text(std::get<EntityUidBytes>(f.value));
    }
    return out + ")";
}

ErrorWithoutUID_ MmapStoreError::to_value() const {
    return mem::build_error_without_uid(error_type, [&](mem::DictMut_ dict) {
        for (const auto& f : fields) {
            const std::string_view key = f.name;
            if (auto s = std::get_if<std::string>(&f.value)) dict = std::move(dict).insert(key, std::string_view(*s));
            else if (auto n = std::get_if<std::uint64_t>(&f.value)) dict = std::move(dict).insert(key, *n);
            else dict = std::move(dict).insert(key, encoded(std::get<EntityUidBytes>(f.value)));
        }
        return dict;
    });
}

namespace {
// The operations with their failures described in heap memory; the public ones build the error
// value once the registry lock is released, so the type store is never asked under that lock.

std::expected<GrowableMapping, MmapStoreError> mmap_file_and_reserve_subsequent_described(
    std::string_view path, std::uint64_t additional_space_to_reserve, bool create_if_not_exists,
    std::optional<std::uint64_t> initial_file_size_if_file_does_not_exist,
    std::optional<std::uint64_t> desired_start_addr, ContextBytes context) {
    const std::uint64_t page = page_size();
    if (initial_file_size_if_file_does_not_exist && *initial_file_size_if_file_does_not_exist == 0)
        return std::unexpected(error_what("InvalidSize", "Initial file size cannot be zero"));
    if (desired_start_addr && *desired_start_addr % page != 0)
        return std::unexpected(error_what("InvalidAlignment", "Address must be page aligned"));

    const std::string cpath(path);
    struct stat st {};
    const bool file_had_existed = !nul_position(path) && ::stat(cpath.c_str(), &st) == 0;
    if (!file_had_existed && !create_if_not_exists)
        return std::unexpected(
            error("FileNotFound", {{"what", std::string("File does not exist")}, {"path", cpath}}));
    if (auto pos = nul_position(path)) return std::unexpected(error_what("FileOpenError", nul_text(*pos)));

    Fd fd{::open(cpath.c_str(), O_RDWR | O_CLOEXEC | (create_if_not_exists ? O_CREAT : 0), 0644)};
    if (fd.fd < 0) return std::unexpected(error_what("FileOpenError", system_error_text(errno)));
    if (::fstat(fd.fd, &st) != 0) return std::unexpected(error_what("FileError", system_error_text(errno)));
    const std::uint64_t current_size = static_cast<std::uint64_t>(st.st_size);

    std::uint64_t wanted = current_size;
    if (!file_had_existed) wanted = initial_file_size_if_file_does_not_exist.value_or(page);
    const std::uint64_t mapped_size = round_up_to(std::max(wanted, page), page);
    if (mapped_size > current_size && ::ftruncate(fd.fd, static_cast<off_t>(mapped_size)) != 0)
        return std::unexpected(error_what("FileError", system_error_text(errno)));

    MmapHandlePtr reservation;
    void* hint = desired_start_addr ? as_ptr(*desired_start_addr) : nullptr;
    void* file_map = MAP_FAILED;
    if (additional_space_to_reserve > 0) {
        // Never map the file over address space that is not ours: the reservation covers at
        // least the whole mapped file.
        const std::uint64_t reserve_len = std::max(round_up_to(additional_space_to_reserve, page), mapped_size);
        void* r = ::mmap(hint, reserve_len, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (r == MAP_FAILED) {
            std::string text = system_error_text(errno);
            std::fprintf(stderr, "❌ mmap failed: %s\n", text.c_str());
            return std::unexpected(error_what("MmapError", "Failed to reserve subsequent memory: " + text));
        }
        reservation = std::make_shared<MmapHandle>(as_addr(r), reserve_len);
        if (desired_start_addr && as_addr(r) != *desired_start_addr)
            return std::unexpected(error_what(
                "MmapError", fmt::format("Failed to reserve subsequent memory at desired address: {:#x}",
                                         *desired_start_addr)));
        file_map = ::mmap(r, mapped_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd.fd, 0);
    } else {
        file_map = ::mmap(hint, mapped_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.fd, 0);
    }
    if (file_map == MAP_FAILED) {
        std::string text = system_error_text(errno);
        std::fprintf(stderr, "❌ mmap failed: %s\n", text.c_str());
        const std::uint64_t a = desired_start_addr.value_or(0);
        return std::unexpected(error(
            "MmapError",
            {{"context", fmt::format("Failed to map file portion in 'mmap_file_and_reserve_subsequent' a: "
                                     "{:#x} - {:#x}",
                                     a, a + mapped_size)},
             {"what", text}}));
    }
    auto file_region = std::make_shared<MmapHandle>(as_addr(file_map), mapped_size);
    if (!reservation && desired_start_addr && as_addr(file_map) != *desired_start_addr)
        return std::unexpected(error_what(
            "MmapError", fmt::format("Failed to map at desired address: {:#x}", *desired_start_addr)));

    MmapStoreEntry entry;
    entry.uid = new_entity_uid_with_random_uid(kind_token("MmapFileBackedGrowable"));
    entry.start_address = as_addr(file_map);
    entry.end_address = reservation ? reservation->address + reservation->length : entry.start_address + mapped_size;
    entry.context = copy_context(context);
    MmapFileBackedGrowable kind;
    kind.path_and_filename = cpath;
    kind.mmapped_file_size = mapped_size;
    kind.reserved_size = additional_space_to_reserve;
    kind.disk_page_size = page;
    kind.file_had_existed = file_had_existed;
    kind.mmap_file_regions.push_back(std::move(file_region));
    if (reservation) kind.mem_reservations.push_back(std::move(reservation));
    entry.kind = std::move(kind);
    GrowableMapping out{entry.uid, entry.start_address, mapped_size};
    append_entry(std::move(entry));
    return out;
}

std::expected<void, MmapStoreError> grow_file_into_subsequent_described(const EntityUidBytes& uid,
                                                              std::uint64_t amount_to_grow_file_by) {
    auto guard = MMAP_STORE().lock_or_panic();
    auto it = std::find_if(guard->begin(), guard->end(), [&](const MmapStoreEntry& e) { return e.uid == uid; });
    if (it == guard->end()) return std::unexpected(error("MmapNotFound", {{"handle", uid}}));
    auto* g = std::get_if<MmapFileBackedGrowable>(&it->kind);
    if (!g) return std::unexpected(error_what("InvalidGrowthOperation", "Mapping is not growable"));

    const std::uint64_t growth = round_up_to(amount_to_grow_file_by, g->disk_page_size);
    const std::uint64_t reserved_len =
        g->mem_reservations.empty() ? 0 : round_up_to(g->reserved_size, g->disk_page_size);
    std::uint64_t grown;
    if (__builtin_add_overflow(g->mmapped_file_size, growth, &grown) || grown > reserved_len)
        return std::unexpected(error_what("InvalidGrowthOperation",
                                          fmt::format("Growth {} exceeds reserved space {}.", growth, g->reserved_size)));

    Fd fd{::open(g->path_and_filename.c_str(), O_RDWR | O_CLOEXEC)};
    if (fd.fd < 0) return std::unexpected(error_what("FileOpenError", system_error_text(errno)));
    if (::ftruncate(fd.fd, static_cast<off_t>(grown)) != 0)
        return std::unexpected(error_what("FileError", system_error_text(errno)));
    const std::uint64_t at = it->start_address + g->mmapped_file_size;
    void* m = ::mmap(as_ptr(at), growth, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd.fd,
                     static_cast<off_t>(g->mmapped_file_size));
    if (m == MAP_FAILED)
        return std::unexpected(error(
            "MmapError",
            {{"context", fmt::format("Failed to map new file portion in 'grow_file_into_subsequent': {:#x} - {:#x}",
                                     at, at + growth)},
             {"what", system_error_text(errno)}}));
    g->mmap_file_regions.push_back(std::make_shared<MmapHandle>(at, growth));
    g->mmapped_file_size = grown;
    return {};
}

std::expected<EntityUidBytes, MmapStoreError> create_file_backed_mem_buffer_described(
    std::uint64_t size, std::optional<std::uint64_t> desired_start_addr, std::string_view path,
    ContextBytes context) {
    const std::uint64_t page = page_size();
    if (desired_start_addr && *desired_start_addr % page != 0)
        return std::unexpected(error_what("InvalidAlignment", "Address must be page aligned"));
    if (auto pos = nul_position(path)) return std::unexpected(error_what("InvalidPath", nul_text(*pos)));
    const std::string cpath(path);
    void* m;
    {
        Fd fd{::open(cpath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)};
        if (fd.fd < 0) return std::unexpected(error_what("FileError", system_error_text(errno)));
        if (::ftruncate(fd.fd, static_cast<off_t>(size)) != 0)
            return std::unexpected(error_what("FileError", system_error_text(errno)));
        m = ::mmap(desired_start_addr ? as_ptr(*desired_start_addr) : nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_SHARED, fd.fd, 0);
        if (m == MAP_FAILED) return std::unexpected(error_what("MmapError", system_error_text(errno)));
    }
    auto handle = std::make_shared<MmapHandle>(as_addr(m), size);
    std::fprintf(stderr, "%s\n",
                 fmt::format("🔥 Created file-backed mmap at desired_addr={} result={:#x}, size={}, path={}",
                             some_decimal(desired_start_addr), as_addr(m), size, cpath)
                     .c_str());
    if (desired_start_addr && as_addr(m) != *desired_start_addr)
        return std::unexpected(error_what(
            "MmapError", "Failed to map at desired address: " + some_decimal(desired_start_addr)));

    MmapStoreEntry entry;
    entry.uid = new_entity_uid_with_random_uid(kind_token("MmapFileBacked"));
    entry.start_address = as_addr(m);
    entry.end_address = as_addr(m) + size;
    entry.context = copy_context(context);
    entry.kind = MmapFileBacked{cpath, std::move(handle), size};
    EntityUidBytes uid = entry.uid;
    append_entry(std::move(entry));
    return uid;
}

std::expected<void, MmapStoreError> sync_memory_mapped_file_changes_described(
    std::string_view path, const std::optional<EntityUidBytes>& mmap_id) {
    auto guard = MMAP_STORE().lock_or_panic();
    const std::string cpath(path);

    // Flushes one entry's pages and asks for its file to reach the storage device.
    auto flush = [&](const MmapStoreEntry& e, const std::string& file_path) -> std::optional<MmapStoreError> {
        std::uint64_t addr = 0, len = 0;
        if (auto fb = std::get_if<MmapFileBacked>(&e.kind)) {
            addr = fb->handle->address;
            len = fb->size;
        } else if (auto g = std::get_if<MmapFileBackedGrowable>(&e.kind)) {
            addr = g->mmap_file_regions.front()->address;
            len = g->mmapped_file_size;
        }
        if (::msync(as_ptr(addr), len, MS_SYNC) != 0)
            return error("SyncError", {{"what", "Failed to sync mapping: " + system_error_text(errno)},
                                       {"mapping", e.uid}});
        return std::nullopt;
    };
    auto full_sync = [](const std::string& file_path) {
        Fd fd{::open(file_path.c_str(), O_RDWR | O_CLOEXEC)};
        if (fd.fd >= 0) (void)::fsync(fd.fd);
    };

    bool flushed = false;
    if (mmap_id) {
        auto it = std::find_if(guard->begin(), guard->end(), [&](const MmapStoreEntry& e) {
            return e.uid == *mmap_id && !std::holds_alternative<MmapAnonymous>(e.kind);
        });
        if (it != guard->end()) {
            if (auto err = flush(*it, cpath)) return std::unexpected(std::move(*err));
            if (auto pos = nul_position(path)) return std::unexpected(error_what("SyncError", nul_text(*pos)));
            full_sync(cpath);
            flushed = true;
        }
    } else {
        for (const auto& e : *guard) {
            const std::string* own = nullptr;
            if (auto fb = std::get_if<MmapFileBacked>(&e.kind)) own = &fb->path_and_filename;
            else if (auto g = std::get_if<MmapFileBackedGrowable>(&e.kind)) own = &g->path_and_filename;
            if (!own || *own != cpath) continue;
            if (auto err = flush(e, cpath)) return std::unexpected(std::move(*err));
            full_sync(cpath);
            flushed = true;
        }
    }
    if (auto pos = nul_position(path)) return std::unexpected(error_what("SyncError", nul_text(*pos)));
    struct timeval now[2];
    ::gettimeofday(&now[0], nullptr);
    now[1] = now[0];
    if (::utimes(cpath.c_str(), now) != 0)
        return std::unexpected(error_what("SyncError", "Failed to update timestamps: " + system_error_text(errno)));
    if (!flushed) return std::unexpected(error_what("NotFound", "No mappings found for path: " + cpath));
    return {};
}

std::expected<void, MmapStoreError> delete_mmap_described(const EntityUidBytes& uid) {
    auto guard = MMAP_STORE().lock_or_panic();
    auto it = std::find_if(guard->begin(), guard->end(), [&](const MmapStoreEntry& e) { return e.uid == uid; });
    if (it == guard->end()) return std::unexpected(error("MmapNotFound", {{"handle", uid}}));
    MmapStoreEntry entry = std::move(*it);
    guard->erase(it);
    entry.context.reset();
    if (auto g = std::get_if<MmapFileBackedGrowable>(&entry.kind)) {
        // File pieces first, in order, then the reserved range behind them.
        for (auto& h : g->mmap_file_regions) h.reset();
        for (auto& h : g->mem_reservations) h.reset();
    }
    return {};
}

}  // namespace

std::expected<AnonymousRegion, std::string> create_anonymous_mem_buffer_with_addr_from_bytes(
    std::uint64_t size, std::optional<std::uint64_t> desired_start_addr, ContextBytes context) {
    if (desired_start_addr && *desired_start_addr % page_size() != 0)
        return std::unexpected("Error: invalid alignment of address: " + some_decimal(desired_start_addr));
    // Reserved address space: pages are supplied when first touched, so very large regions
    // (a thread's shelf) cost nothing until used.
    void* m = ::mmap(desired_start_addr ? as_ptr(*desired_start_addr) : nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return std::unexpected("Error allocating anonymous mmap: " + system_error_text(errno));
    auto handle = std::make_shared<MmapHandle>(as_addr(m), size);
    if (desired_start_addr && as_addr(m) != *desired_start_addr)
        return std::unexpected("Error: failed to map at desired address: " + some_decimal(desired_start_addr));

    MmapStoreEntry entry;
    entry.uid = new_entity_uid_with_random_uid(kind_token("MmapAnonymous"));
    entry.start_address = as_addr(m);
    entry.end_address = as_addr(m) + size;
    entry.context = copy_context(context);
    entry.kind = MmapAnonymous{std::move(handle), size};
    AnonymousRegion out{entry.uid, entry.start_address};
    append_entry(std::move(entry));
    return out;
}

std::expected<ResizedAnonymousRegion, MmapStoreError>
create_anonymous_mem_buffer_with_addr_iterative_resize_from_bytes(
    std::uint64_t size, std::optional<std::uint64_t> desired_start_addr, ContextBytes context,
    std::uint64_t max_resize_attempts, double resize_factor) {
    const std::uint64_t page = page_size();
    std::uint64_t current = size;
    std::uint64_t next = size;
    for (std::uint64_t attempt = 0; attempt < max_resize_attempts; ++attempt) {
        auto r = create_anonymous_mem_buffer_with_addr_from_bytes(current, desired_start_addr, context);
        if (r) return ResizedAnonymousRegion{r->uid, r->start_address, current};
        const double scaled = static_cast<double>(current) * resize_factor;
        // Saturating float-to-integer conversion, truncating toward zero.
        std::uint64_t truncated = !(scaled > 0) ? 0
                                  : scaled >= 18446744073709551616.0 ? UINT64_MAX
                                                                     : static_cast<std::uint64_t>(scaled);
        next = round_up_to(truncated, page);
        current = next;
    }
    return std::unexpected(error("MmapError", {{"what", std::string("Failed to create anonymous mmap after "
                                                                    "max_resize_attempts")},
                                               {"original_desired_mem_size", size},
                                               {"final_attempted_mem_size", next}}));
}

namespace {

std::unexpected<ErrorWithoutUID_> as_value(const MmapStoreError& e) { return std::unexpected(e.to_value()); }

std::optional<std::span<const std::uint8_t>> context_bytes(const ContextEntity& context) {
    if (!context) return std::nullopt;
    return context->to_bytes();
}

}  // namespace

std::expected<GrowableMapping, ErrorWithoutUID_> mmap_file_and_reserve_subsequent(
    std::string_view path, std::uint64_t additional_space_to_reserve, bool create_if_not_exists,
    std::optional<std::uint64_t> initial_file_size_if_file_does_not_exist,
    std::optional<std::uint64_t> desired_start_addr, ContextEntity context) {
    auto r = mmap_file_and_reserve_subsequent_described(path, additional_space_to_reserve, create_if_not_exists,
                                                         initial_file_size_if_file_does_not_exist,
                                                         desired_start_addr, context_bytes(context));
    if (!r) return as_value(r.error());
    return *r;
}

std::expected<void, ErrorWithoutUID_> grow_file_into_subsequent(const EntityUidBytes& uid,
                                                                std::uint64_t amount_to_grow_file_by) {
    auto r = grow_file_into_subsequent_described(uid, amount_to_grow_file_by);
    if (!r) return as_value(r.error());
    return {};
}

std::expected<EntityUidBytes, ErrorWithoutUID_> create_file_backed_mem_buffer(
    std::uint64_t size, std::optional<std::uint64_t> desired_start_addr, std::string_view path,
    ContextEntity context) {
    auto r = create_file_backed_mem_buffer_described(size, desired_start_addr, path, context_bytes(context));
    if (!r) return as_value(r.error());
    return *r;
}

std::expected<void, ErrorWithoutUID_> sync_memory_mapped_file_changes(
    std::string_view path, const std::optional<EntityUidBytes>& mmap_id) {
    auto r = sync_memory_mapped_file_changes_described(path, mmap_id);
    if (!r) return as_value(r.error());
    return {};
}

std::expected<void, ErrorWithoutUID_> delete_mmap(const EntityUidBytes& uid) {
    auto r = delete_mmap_described(uid);
    if (!r) return as_value(r.error());
    return {};
}

namespace {

std::string hex_of_random_part(const EntityUidBytes& uid) {
    std::string out;
    for (int i = 6; i < 16; ++i) out += fmt::format("{:02x}", uid[i]);
    return out;
}

// One Dict per handle: "start_address", "end_address", "size".
auto handle_dicts(const std::vector<MmapHandlePtr>& handles) {
    return [&handles](mem::BufferControl bc) -> mem::WriteResult {
        mem::ArrayMut_ array = mem::ArrayMut(bc);
        for (const auto& h : handles)
            array = std::move(array).append([&h](mem::BufferControl c) -> mem::WriteResult {
                return mem::DictMut(c)
                    .insert(std::string_view("start_address"), h->address)
                    .insert(std::string_view("end_address"), h->address + h->length)
                    .insert(std::string_view("size"), h->length)
                    .finalize();
            });
        return std::move(array).finalize();
    };
}

mem::WriteResult write_entry(const MmapStoreEntry& e, mem::BufferControl bc) {
    mem::EntityToken token;
    std::copy(e.uid.begin() + 1, e.uid.begin() + 6, token.begin());
    auto identified = mem::EntityMut(token, bc).add_platonic_uid_generic(hex_of_random_part(e.uid));
    if (!identified) panic(identified.error());  // ten bytes always make 20 hex digits
    auto fields = std::move(*identified)
                      .add_field(std::string_view("start_address"), e.start_address)
                      .add_field(std::string_view("end_address"), e.end_address);
    std::optional<std::span<const std::uint8_t>> context;
    if (e.context) context = std::span<const std::uint8_t>(*e.context);
    auto add_context = [&](auto f) {
        if (!context) return f;
        // The anonymous operations store whatever bytes their callers pass: bytes that are not
        // exactly one value are listed as a byte string, so the listing stays a sound value.
        auto size = layout_types::checked_size_of_value(*context);
        if (size && *size == context->size())
            return std::move(f).add_field(std::string_view("context"), encoded(*context));
        return std::move(f).add_field(std::string_view("context"), mem::ByteSlice{*context});
    };
    if (std::holds_alternative<MmapAnonymous>(e.kind)) return add_context(std::move(fields)).finalize();
    if (auto fb = std::get_if<MmapFileBacked>(&e.kind))
        return add_context(std::move(fields).add_field(std::string_view("path_and_filename"),
                                                       std::string_view(fb->path_and_filename)))
            .finalize();
    const auto& g = std::get<MmapFileBackedGrowable>(e.kind);
    return add_context(std::move(fields)
                           .add_field(std::string_view("path_and_filename"), std::string_view(g.path_and_filename))
                           .add_field(std::string_view("mmapped_file_size"), g.mmapped_file_size)
                           .add_field(std::string_view("reserved_size"), g.reserved_size)
                           .add_field(std::string_view("disk_page_size"), g.disk_page_size)
                           .add_field(std::string_view("file_had_existed"), g.file_had_existed))
        .add_field(std::string_view("mmap_file_regions"), handle_dicts(g.mmap_file_regions))
        .add_field(std::string_view("mem_reservations"), handle_dicts(g.mem_reservations))
        .finalize();
}

}  // namespace

layout_types::Array_ list_mmap_store() {
    // Creating this thread's shelf registers its region here: that must happen before the lock
    // is taken, or the creation would wait for the lock this thread holds.
    { auto shelf = mem::borrow_shelf_allocator(); }
    auto guard = MMAP_STORE().lock_or_panic();
    mem::ArrayMut_ array = mem::ArrayMut(mem::Shelf::Default);
    for (const auto& e : *guard)
        array = std::move(array).append([&e](mem::BufferControl bc) { return write_entry(e, bc); });
    return std::move(array).freeze();
}

ReadOnlyMmap::ReadOnlyMmap(ReadOnlyMmap&& o) noexcept
    : address_(std::exchange(o.address_, 0)), length_(std::exchange(o.length_, 0)) {}

ReadOnlyMmap& ReadOnlyMmap::operator=(ReadOnlyMmap&& o) noexcept {
    if (this != &o) {
        if (length_ > 0) ::munmap(as_ptr(address_), length_);
        address_ = std::exchange(o.address_, 0);
        length_ = std::exchange(o.length_, 0);
    }
    return *this;
}

ReadOnlyMmap::~ReadOnlyMmap() {
    if (length_ > 0) ::munmap(as_ptr(address_), length_);
}

std::expected<ReadOnlyMmap, IoError> mmap_read_only_file(std::string_view path) {
    if (auto pos = nul_position(path)) return std::unexpected(IoError{EINVAL, "file name contained an unexpected NUL byte"});
    Fd fd{::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC)};
    if (fd.fd < 0) return std::unexpected(IoError{errno, system_error_text(errno)});
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) return std::unexpected(IoError{errno, system_error_text(errno)});
    if (!S_ISREG(st.st_mode)) return std::unexpected(IoError{0, "mmap_read_only_file expects a regular file"});
    if (st.st_size == 0) return ReadOnlyMmap{};
    void* m = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd.fd, 0);
    if (m == MAP_FAILED) return std::unexpected(IoError{errno, system_error_text(errno)});
    return ReadOnlyMmap{as_addr(m), static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace qel::fx::memory_store
