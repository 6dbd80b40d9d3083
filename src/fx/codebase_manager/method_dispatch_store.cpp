#include "fx/codebase_manager/method_dispatch_store.hpp"

#include <cstring>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/uids.hpp"

namespace qel::fx::codebase_manager {

std::optional<layout_types::Any0_> PythonMethodRecord::call(std::span<const layout_types::Any0_>) {
    panic("not yet implemented: calling a Python method");
}


MethodID MethodID::snapshot(std::span<const std::uint8_t, 28> entity_snapshot) {
    MethodID id;
    id.tag = kSnapshot;
    std::memcpy(id.bytes.data(), entity_snapshot.data(), 28);
    return id;
}

MethodID MethodID::hash(const std::array<std::uint8_t, 32>& content_hash) {
    MethodID id;
    id.tag = kHash;
    id.bytes = content_hash;
    return id;
}

bool MethodID::operator==(const MethodID& o) const noexcept {
    return tag == o.tag && std::memcmp(bytes.data(), o.bytes.data(), size()) == 0;
}

std::vector<MethodRow> method_rows_from(std::span<const GeneratedMethodRow> generated) {
    std::vector<MethodRow> rows;
    rows.reserve(generated.size());
    for (const GeneratedMethodRow& g : generated) {
        auto token = type_store_manager::get_or_generate_encoding("MethodDefinition");
        if (!token) panic_unwrap_err(kit::debug_str(token.error()));
        auto uid = layout_types::SnapshotUID_::new_(g.uid);
        if (!uid) panic_unwrap_err(kit::debug_str(uid.error()));
        std::array<std::uint8_t, 28> snapshot;
        snapshot[0] = 34;
        std::memcpy(snapshot.data() + 1, token->data(), 5);
        std::memcpy(snapshot.data() + 6, uid->bytes.data(), 22);
        rows.emplace_back(MethodID::snapshot(snapshot), CompiledMethod{g.signature_code, g.entry});
    }
    return rows;
}

MethodDispatchStore::Rows& MethodDispatchStore::rows() {
    return *store_.get_or_init([this] { return std::make_unique<Rows>(rows_()); });
}

const std::optional<UidMethodIndex>& MethodDispatchStore::index() {
    return index_.get_or_init([this]() -> std::optional<UidMethodIndex> {
        Rows& store = rows();
        auto guard = store.read_or_panic();
        std::vector<std::pair<UidMethodIndex::Key, IndexedUidMethod>> pairs;
        for (const auto& [id, method] : *guard) {
            if (id.tag != MethodID::kSnapshot) continue;
            UidMethodIndex::Key key;
            std::memcpy(key.data(), id.bytes.data() + 6, 10);
            IndexedUidMethod value{method, {}};
            std::memcpy(value.full_id.data(), id.bytes.data(), 28);
            pairs.emplace_back(key, std::move(value));
        }
        return UidMethodIndex::try_from_iter(std::move(pairs));
    });
}

bool MethodDispatchStore::index_present() { return index().has_value(); }

std::optional<MethodType> MethodDispatchStore::scan_rows(const MethodID& id) {
    row_scans_.fetch_add(1, std::memory_order_relaxed);
    auto guard = rows().read_or_panic();
    for (const auto& [row_id, method] : *guard)
        if (row_id == id) return method;
    return std::nullopt;
}

std::optional<MethodType> MethodDispatchStore::get(const MethodID& id) {
    if (overlay_nonempty_.load(std::memory_order_acquire)) {
        auto guard = overlay_.read_or_panic();
        for (auto it = guard->rbegin(); it != guard->rend(); ++it)
            if (it->first == id) return it->second;
    }
    if (id.tag == MethodID::kSnapshot) {
        if (const auto& idx = index()) {
            UidMethodIndex::Key key;
            std::memcpy(key.data(), id.bytes.data() + 6, 10);
            const IndexedUidMethod* hit = idx->get(key);
            if (hit && std::memcmp(hit->full_id.data(), id.bytes.data(), 28) == 0) return hit->method;
            return std::nullopt;  // the index's miss is final
        }
    }
    return scan_rows(id);
}

void MethodDispatchStore::insert(MethodID id, MethodType method) {
    auto guard = overlay_.write_or_panic();
    auto it = guard->begin();
    while (it != guard->end() && !(it->first == id)) ++it;
    if (it != guard->end())
        *it = MethodRow{id, std::move(method)};
    else
        guard->emplace_back(id, std::move(method));
    overlay_nonempty_.store(true, std::memory_order_release);
}

std::vector<MethodRow> MethodDispatchStore::list() {
    std::vector<MethodRow> out;
    {
        auto guard = rows().read_or_panic();
        out.reserve(guard->size());
        out.assign(guard->begin(), guard->end());
    }
    auto guard = overlay_.read_or_panic();
    for (const MethodRow& row : *guard) {
        auto it = out.begin();
        while (it != out.end() && !(it->first == row.first)) ++it;
        if (it != out.end())
            *it = row;
        else
            out.push_back(row);
    }
    return out;
}

MethodDispatchStore& method_dispatch_store() {
    static MethodDispatchStore* store = new MethodDispatchStore([] { return method_rows_from(kGeneratedMethodRows); });
    return *store;
}

std::optional<MethodType> get_from_method_dispatch_store(const MethodID& id) { return method_dispatch_store().get(id); }
void insert_into_method_dispatch_store(MethodID id, MethodType method) {
    method_dispatch_store().insert(std::move(id), std::move(method));
}
std::vector<MethodRow> list_method_dispatch_store() { return method_dispatch_store().list(); }

}  // namespace qel::fx::codebase_manager
