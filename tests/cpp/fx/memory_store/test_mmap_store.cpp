#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "fx/memory_store/mmap_store.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "layout_types/any1.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/entity_builders.hpp"

using namespace qel::fx::memory_store;
namespace tsm = qel::fx::type_store_manager;
namespace fs = std::filesystem;

namespace {

// None of the store's error types and neither file-backed kind is a built-in name: the fixture
// answers them as a parent process would, with tokens that tell them apart.
const std::vector<std::string> kNames = {"MmapFileBacked", "MmapFileBackedGrowable", "InvalidSize",
                                         "InvalidAlignment", "FileNotFound", "FileOpenError", "InvalidPath",
                                         "FileError", "MmapError", "MmapNotFound", "InvalidGrowthOperation",
                                         "SyncError", "NotFound", "MmapTestContext"};
tsm::EntityTypeToken test_token(std::size_t i) {
    const auto n = static_cast<std::uint8_t>(i);
    return {static_cast<std::uint8_t>(1 + 5 * n), static_cast<std::uint8_t>(2 + 5 * n), 3, 4, 250};
}
std::expected<tsm::EntityTypeToken, std::string> test_resolver(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return test_token(i);
    return std::unexpected(std::string("unknown ") + std::string(name));
}
std::string name_of(const std::uint8_t* token) {
    tsm::EntityTypeToken t;
    std::memcpy(t.data(), token, 5);
    if (auto n = tsm::entity_type_name_lookup_bootstrap(t)) return std::string(*n);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (test_token(i) == t) return kNames[i];
    return "<unknown token>";
}

using qel::layout_types::Any0_;
std::string as_text(const Any0_& v) {
    auto s = v.narrow<qel::layout_types::String_>();
    return s ? std::string(s->as_str()) : "<not a string>";
}
std::uint64_t as_u64(const Any0_& v) {
    auto b = v.to_bytes();
    EXPECT_EQ(b[0], 14);  // UInt64
    std::uint64_t n = 0;
    std::memcpy(&n, b.data() + 1, 8);
    return n;
}
std::vector<std::pair<std::string, Any0_>> pairs_at(const std::uint8_t* dict) {
    std::vector<std::pair<std::string, Any0_>> out;
    qel::layout_types::IteratorItemsDict1 items(qel::layout_types::dict_item_region_at(dict));
    while (auto kv = items.next()) out.emplace_back(as_text(kv->first), kv->second);
    return out;
}

// An error value read back: its type's name and its fields in order.
struct ErrorRead {
    std::string error_type;
    std::vector<std::pair<std::string, Any0_>> fields;
    std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (const auto& f : fields) k.push_back(f.first);
        return k;
    }
    const Any0_* field(std::string_view name) const {
        for (const auto& f : fields)
            if (f.first == name) return &f.second;
        return nullptr;
    }
    std::string text(std::string_view name) const {
        auto v = field(name);
        return v ? as_text(*v) : "<missing>";
    }
    std::string what() const { return text("what"); }
    EntityUidBytes uid(std::string_view name) const {
        EntityUidBytes u{};
        auto v = field(name);
        if (!v) return u;
        auto b = v->to_bytes();
        EXPECT_EQ(b.size(), 16u);
        std::memcpy(u.data(), b.data(), std::min<std::size_t>(16, b.size()));
        return u;
    }
};
ErrorRead read_error(const ErrorWithoutUID_& e) {
    auto b = Any0_::from(e).to_bytes();
    EXPECT_EQ(b[0], 74);
    EXPECT_EQ(b[1], 1);
    return ErrorRead{name_of(b.data() + 2), pairs_at(b.data() + 7)};
}

struct MmapRange {
    std::uint64_t start_address;
    std::uint64_t size;
};
// One entity of the listing, read back.
struct Listed {
    EntityUidBytes uid{};
    std::string kind;
    std::vector<std::string> keys;
    std::uint64_t start_address = 0;
    std::uint64_t end_address = 0;
    std::optional<std::vector<std::uint8_t>> context;
    std::string path_and_filename;
    std::uint64_t mmapped_file_size = 0;
    std::uint64_t reserved_size = 0;
    std::uint64_t disk_page_size = 0;
    bool file_had_existed = false;
    std::vector<MmapRange> mmap_file_regions;
    std::vector<MmapRange> mem_reservations;
};
std::vector<MmapRange> ranges(const Any0_& array) {
    std::vector<MmapRange> out;
    for (const auto& element : qel::layout_types::to_vec(*array.narrow<qel::layout_types::Array_>())) {
        auto d = pairs_at(qel::layout_types::to_Any0(element).to_bytes().data());
        EXPECT_EQ(d.size(), 3u);
        EXPECT_EQ(d[0].first, "start_address");
        EXPECT_EQ(d[1].first, "end_address");
        EXPECT_EQ(d[2].first, "size");
        out.push_back(MmapRange{as_u64(d[0].second), as_u64(d[2].second)});
        EXPECT_EQ(as_u64(d[1].second), out.back().start_address + out.back().size);
    }
    return out;
}
std::vector<Listed> listing() {
    std::vector<Listed> out;
    for (const auto& element : qel::layout_types::to_vec(list_mmap_store())) {
        auto b = qel::layout_types::to_Any0(element).to_bytes();
        EXPECT_EQ(b[0], 45);  // an entity identified by its UID, with fields
        Listed l;
        l.uid[0] = kEntityUidHeader;
        std::memcpy(l.uid.data() + 1, b.data() + 1, 15);
        l.kind = name_of(b.data() + 1);
        for (const auto& [k, v] : pairs_at(b.data() + 16)) {
            l.keys.push_back(k);
            if (k == "start_address") l.start_address = as_u64(v);
            else if (k == "end_address") l.end_address = as_u64(v);
            else if (k == "path_and_filename") l.path_and_filename = as_text(v);
            else if (k == "mmapped_file_size") l.mmapped_file_size = as_u64(v);
            else if (k == "reserved_size") l.reserved_size = as_u64(v);
            else if (k == "disk_page_size") l.disk_page_size = as_u64(v);
            else if (k == "file_had_existed") l.file_had_existed = v.to_bytes()[1] != 0;
            else if (k == "context") l.context = std::vector<std::uint8_t>(v.to_bytes().begin(), v.to_bytes().end());
            else if (k == "mmap_file_regions") l.mmap_file_regions = ranges(v);
            else if (k == "mem_reservations") l.mem_reservations = ranges(v);
            else ADD_FAILURE() << "unexpected field " << k;
        }
        out.push_back(std::move(l));
    }
    return out;
}

class MmapStore : public testing::Test {
protected:
    void SetUp() override {
        tsm::install_encoding_resolver(&test_resolver);
        char tmpl[] = "/tmp/qel_mmap_store_XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        page_ = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    }
    void TearDown() override {
        tsm::install_encoding_resolver(nullptr);
        fs::remove_all(dir_);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    void write_file(const std::string& p, std::size_t n, char fill = 'q') {
        std::ofstream(p, std::ios::binary) << std::string(n, fill);
    }
    static std::uint64_t file_size(const std::string& p) { return fs::file_size(p); }
    static const Listed* find(const std::vector<Listed>& all, const EntityUidBytes& uid) {
        for (const auto& e : all)
            if (e.uid == uid) return &e;
        return nullptr;
    }

    std::string dir_;
    std::uint64_t page_ = 0;
};

}  // namespace

TEST_F(MmapStore, FileMappingWithReservationGrowsInPlace) {
    const std::string p = path("db.qel");
    write_file(p, 100);
    namespace mem = qel::various::memory;
    const auto context = mem::EntityMut("MmapTestContext", mem::Shelf::Default)
                             .add_field(std::string_view("owner"), std::string_view("db"))
                             .freeze();
    const ContextEntity context_entity = *Any0_::from(context).to_Entity();
    const auto ctx = Any0_::from(context).to_bytes();
    auto m = mmap_file_and_reserve_subsequent(p, 5000, false, std::nullopt, std::nullopt,
                                              context_entity);
    ASSERT_TRUE(m.has_value()) << read_error(m.error()).what();
    EXPECT_EQ(m->mmapped_file_size, page_);
    EXPECT_EQ(file_size(p), page_);  // lengthened to one page
    auto* bytes = reinterpret_cast<char*>(m->start_address);
    EXPECT_EQ(bytes[0], 'q');
    EXPECT_EQ(bytes[100], 0);
    EXPECT_EQ(m->uid[0], 33);
    EXPECT_EQ(m->uid[1], 6);  // the MmapFileBackedGrowable token

    auto all = listing();
    auto* e = find(all, m->uid);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, "MmapFileBackedGrowable");
    EXPECT_EQ(e->reserved_size, 5000u);
    EXPECT_EQ(e->disk_page_size, page_);
    EXPECT_TRUE(e->file_had_existed);
    ASSERT_EQ(e->mem_reservations.size(), 1u);
    EXPECT_EQ(e->mem_reservations[0].size, (5000 + page_ - 1) / page_ * page_);
    EXPECT_EQ(e->end_address, e->start_address + e->mem_reservations[0].size);
    EXPECT_EQ(e->context, std::vector<std::uint8_t>(ctx.begin(), ctx.end()));
    EXPECT_EQ(e->keys, (std::vector<std::string>{"start_address", "end_address", "path_and_filename",
                                                 "mmapped_file_size", "reserved_size", "disk_page_size",
                                                 "file_had_existed", "context", "mmap_file_regions",
                                                 "mem_reservations"}));

    // Growing by one byte grows by a page, right behind the first piece, shared with the file.
    const std::uint64_t reserved_len = e->mem_reservations[0].size;
    ASSERT_TRUE(grow_file_into_subsequent(m->uid, 1).has_value());
    bytes[page_] = 'z';
    ASSERT_TRUE(sync_memory_mapped_file_changes(p, m->uid).has_value());
    {
        std::ifstream f(p, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(f)), {});
        ASSERT_EQ(content.size(), 2 * page_);
        EXPECT_EQ(content[page_], 'z');
    }
    all = listing();
    e = find(all, m->uid);
    EXPECT_EQ(e->mmapped_file_size, 2 * page_);
    ASSERT_EQ(e->mmap_file_regions.size(), 2u);
    EXPECT_EQ(e->mmap_file_regions[1].start_address, m->start_address + page_);

    // The reservation is full; one more byte does not fit.
    ASSERT_EQ(reserved_len, 2 * page_);
    auto over = grow_file_into_subsequent(m->uid, 1);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(read_error(over.error()).error_type, "InvalidGrowthOperation");
    EXPECT_EQ(read_error(over.error()).what(), "Growth " + std::to_string(page_) + " exceeds reserved space 5000.");

    ASSERT_TRUE(delete_mmap(m->uid).has_value());
    auto again = delete_mmap(m->uid);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(read_error(again.error()).error_type, "MmapNotFound");
    EXPECT_EQ(read_error(again.error()).keys(), std::vector<std::string>{"handle"});
    EXPECT_EQ(read_error(again.error()).uid("handle"), m->uid);
    EXPECT_EQ(find(listing(), m->uid), nullptr);
}

TEST_F(MmapStore, FileMappingRefusals) {
    const std::string existing = path("a");
    write_file(existing, 10);
    const std::string missing = path("missing");

    auto zero = mmap_file_and_reserve_subsequent(existing, 0, true, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(read_error(zero.error()).error_type, "InvalidSize");
    EXPECT_EQ(read_error(zero.error()).what(), "Initial file size cannot be zero");

    auto align = mmap_file_and_reserve_subsequent(existing, 0, true, std::nullopt, page_ + 1, std::nullopt);
    EXPECT_EQ(read_error(align.error()).error_type, "InvalidAlignment");
    EXPECT_EQ(read_error(align.error()).what(), "Address must be page aligned");

    auto absent = mmap_file_and_reserve_subsequent(missing, 0, false, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(read_error(absent.error()).error_type, "FileNotFound");
    EXPECT_EQ(read_error(absent.error()).what(), "File does not exist");
    EXPECT_EQ(read_error(absent.error()).text("path"), missing);
    EXPECT_FALSE(fs::exists(missing));

    auto nul = mmap_file_and_reserve_subsequent(std::string_view("x\0y", 3), 0, true, std::nullopt, std::nullopt,
                                                std::nullopt);
    EXPECT_EQ(read_error(nul.error()).error_type, "FileOpenError");
    EXPECT_EQ(read_error(nul.error()).what(), "nul byte found in provided data at position: 1");

    // Address 0 is never honoured: the reservation is released, nothing registered.
    const auto count = listing().size();
    auto at0 = mmap_file_and_reserve_subsequent(existing, 1 << 20, false, std::nullopt, 0, std::nullopt);
    EXPECT_EQ(read_error(at0.error()).error_type, "MmapError");
    EXPECT_EQ(read_error(at0.error()).what(), "Failed to reserve subsequent memory at desired address: 0x0");
    auto at0b = mmap_file_and_reserve_subsequent(existing, 0, false, std::nullopt, 0, std::nullopt);
    EXPECT_EQ(read_error(at0b.error()).what(), "Failed to map at desired address: 0x0");
    EXPECT_EQ(listing().size(), count);

    // A created file without an initial size is one page; nothing reserved, nothing to grow into.
    auto created = mmap_file_and_reserve_subsequent(missing, 0, true, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(file_size(missing), page_);
    auto all = listing();
    EXPECT_FALSE(find(all, created->uid)->file_had_existed);
    EXPECT_EQ(find(all, created->uid)->end_address, created->start_address + page_);
    EXPECT_EQ(read_error(grow_file_into_subsequent(created->uid, 1).error()).what(),
              "Growth " + std::to_string(page_) + " exceeds reserved space 0.");
    ASSERT_TRUE(delete_mmap(created->uid).has_value());
}

// A reservation shorter than the file would let the file mapping spill over address space that
// is not ours; the reservation then covers the whole file.
TEST_F(MmapStore, ReservationCoversAFileLargerThanIt) {
    const std::string p = path("big");
    write_file(p, 3 * page_ + 1);
    auto m = mmap_file_and_reserve_subsequent(p, 1, false, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->mmapped_file_size, 4 * page_);
    auto all = listing();
    auto* e = find(all, m->uid);
    EXPECT_EQ(e->reserved_size, 1u);
    EXPECT_GE(e->mem_reservations[0].size, 4 * page_);
    EXPECT_EQ(read_error(grow_file_into_subsequent(m->uid, 1).error()).error_type, "InvalidGrowthOperation");
    ASSERT_TRUE(delete_mmap(m->uid).has_value());
}

TEST_F(MmapStore, FileBackedBufferAndSync) {
    const std::string p = path("fb");
    write_file(p, 3 * page_);
    testing::internal::CaptureStderr();
    auto uid = create_file_backed_mem_buffer(100, std::nullopt, p, std::nullopt);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(uid.has_value());
    EXPECT_EQ(file_size(p), 100u);  // cut to size
    EXPECT_EQ(err.rfind("🔥 Created file-backed mmap at desired_addr=None result=0x", 0), 0u) << err;
    EXPECT_NE(err.find(", size=100, path=" + p + "\n"), std::string::npos) << err;

    // The same file twice: a sync by path flushes both.
    testing::internal::CaptureStderr();
    auto uid2 = create_file_backed_mem_buffer(100, std::nullopt, p, std::nullopt);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(uid2.has_value());
    auto all = listing();
    std::memcpy(reinterpret_cast<void*>(find(all, *uid)->start_address), "hello", 5);
    EXPECT_EQ(find(all, *uid)->kind, "MmapFileBacked");
    EXPECT_EQ(find(all, *uid)->path_and_filename, p);
    EXPECT_EQ(find(all, *uid)->keys, (std::vector<std::string>{"start_address", "end_address", "path_and_filename"}));
    EXPECT_TRUE(sync_memory_mapped_file_changes(p, std::nullopt).has_value());
    EXPECT_EQ(read_error(grow_file_into_subsequent(*uid, 1).error()).what(), "Mapping is not growable");

    // Size 0: the file is cut, the empty mapping refused.
    testing::internal::CaptureStderr();
    auto empty = create_file_backed_mem_buffer(0, std::nullopt, p, std::nullopt);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(read_error(empty.error()).error_type, "MmapError");
    EXPECT_EQ(file_size(p), 0u);
    auto bad_path = create_file_backed_mem_buffer(1, std::nullopt, std::string_view("a\0", 2), std::nullopt);
    EXPECT_EQ(read_error(bad_path.error()).error_type, "InvalidPath");

    // A path no entry holds: timestamps are updated, then NotFound; a missing path fails earlier.
    const std::string other = path("other");
    write_file(other, 1);
    auto nf = sync_memory_mapped_file_changes(other, std::nullopt);
    EXPECT_EQ(read_error(nf.error()).error_type, "NotFound");
    EXPECT_EQ(read_error(nf.error()).what(), "No mappings found for path: " + other);
    auto gone = sync_memory_mapped_file_changes(path("nope"), std::nullopt);
    EXPECT_EQ(read_error(gone.error()).error_type, "SyncError");
    EXPECT_EQ(read_error(gone.error()).what(), "Failed to update timestamps: No such file or directory (os error 2)");

    // An anonymous entry is passed over when syncing by UID.
    auto anon = create_anonymous_mem_buffer_with_addr_from_bytes(page_, std::nullopt, std::nullopt);
    ASSERT_TRUE(anon.has_value());
    EXPECT_EQ(read_error(sync_memory_mapped_file_changes(other, anon->uid).error()).error_type, "NotFound");
    EXPECT_EQ(read_error(grow_file_into_subsequent(anon->uid, 1).error()).what(), "Mapping is not growable");

    for (const auto& u : {*uid, *uid2, anon->uid}) ASSERT_TRUE(delete_mmap(u).has_value());
}

TEST_F(MmapStore, AnonymousRegionsAndTheShrinkingRetry) {
    auto r = create_anonymous_mem_buffer_with_addr_from_bytes(page_, std::nullopt, std::nullopt);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(entity_uid_text(r->uid).rfind("ET.MmapAnonymous('🍃-", 0), 0u);
    EXPECT_EQ(create_anonymous_mem_buffer_with_addr_from_bytes(page_, page_ + 1, std::nullopt).error(),
              "Error: invalid alignment of address: Some(" + std::to_string(page_ + 1) + ")");
    EXPECT_EQ(create_anonymous_mem_buffer_with_addr_from_bytes(page_, 0, std::nullopt).error(),
              "Error: failed to map at desired address: Some(0)");
    EXPECT_EQ(create_anonymous_mem_buffer_with_addr_from_bytes(0, std::nullopt, std::nullopt).error(),
              "Error allocating anonymous mmap: Invalid argument (os error 22)");

    // No attempt at all: both sizes are the request.
    auto none = create_anonymous_mem_buffer_with_addr_iterative_resize_from_bytes(page_, std::nullopt, std::nullopt,
                                                                                  0, 0.95);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().debug_text(),
              "Error.MmapError(what=\"Failed to create anonymous mmap after max_resize_attempts\", "
              "original_desired_mem_size=" +
                  std::to_string(page_) + ", final_attempted_mem_size=" + std::to_string(page_) + ")");

    // Three sizes beyond any address space; the final size is the next one, never tried.
    auto fail = create_anonymous_mem_buffer_with_addr_iterative_resize_from_bytes(1ull << 60, std::nullopt,
                                                                                  std::nullopt, 3, 0.5);
    ASSERT_FALSE(fail.has_value());
    EXPECT_EQ(std::get<std::uint64_t>(*fail.error().field("final_attempted_mem_size")), 1ull << 57);

    // The second size fits.
    const std::uint8_t owner[] = {33, 0x47, 0xe9, 0x0e, 0xb3, 0xc3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto shrunk = create_anonymous_mem_buffer_with_addr_iterative_resize_from_bytes(
        1ull << 60, std::nullopt, std::span<const std::uint8_t>(owner), 2, 1.0 / (1 << 30));
    ASSERT_TRUE(shrunk.has_value());
    EXPECT_EQ(shrunk->size, 1ull << 30);
    auto all = listing();
    EXPECT_EQ(find(all, shrunk->uid)->context, std::vector<std::uint8_t>(owner, owner + 16));
    EXPECT_EQ(find(all, shrunk->uid)->kind, "MmapAnonymous");
    EXPECT_EQ(find(all, shrunk->uid)->keys, (std::vector<std::string>{"start_address", "end_address", "context"}));
    EXPECT_EQ(find(all, shrunk->uid)->end_address, shrunk->start_address + (1ull << 30));

    // Bytes that are not one whole value are listed as a byte string (header 20, length, bytes).
    const std::uint8_t partial[] = {33, 9};
    auto odd = create_anonymous_mem_buffer_with_addr_from_bytes(page_, std::nullopt,
                                                                std::span<const std::uint8_t>(partial));
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(find(listing(), odd->uid)->context, (std::vector<std::uint8_t>{20, 2, 33, 9}));
    ASSERT_TRUE(delete_mmap(odd->uid).has_value());

    // Deleting keeps the order of the rest.
    auto before = listing();
    ASSERT_TRUE(delete_mmap(r->uid).has_value());
    auto after = listing();
    std::vector<EntityUidBytes> expected;
    for (const auto& e : before)
        if (e.uid != r->uid) expected.push_back(e.uid);
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].uid, expected[i]);
    ASSERT_TRUE(delete_mmap(shrunk->uid).has_value());
}

// Creating a thread's shelf registers its region in the store: a thread that meets the store
// before it has a shelf must not hold the registry lock while its listing or error is placed.
TEST_F(MmapStore, ThreadsWithoutAShelfYet) {
    std::thread lister([] {
        auto all = listing();
        EXPECT_FALSE(all.empty());  // at least the region of this thread's new shelf
    });
    lister.join();
    std::thread failer([] {
        EntityUidBytes nobody{};
        nobody[0] = kEntityUidHeader;
        auto r = delete_mmap(nobody);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(read_error(r.error()).error_type, "MmapNotFound");
    });
    failer.join();
}

TEST_F(MmapStore, ReadOnlyFileMapping) {
    const std::string p = path("ro");
    write_file(p, 5, 'r');
    auto m = mmap_read_only_file(p);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->bytes().data()), m->length()), "rrrrr");

    const std::string e = path("empty");
    write_file(e, 0);
    auto em = mmap_read_only_file(e);
    ASSERT_TRUE(em.has_value());
    EXPECT_EQ(em->length(), 0u);
    EXPECT_EQ(em->address(), 0u);

    EXPECT_EQ(mmap_read_only_file(dir_).error().message, "mmap_read_only_file expects a regular file");
    EXPECT_EQ(mmap_read_only_file(path("nope")).error().message, "No such file or directory (os error 2)");
}
