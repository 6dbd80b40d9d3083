#include "fx/dbms/create_db.hpp"

#include <openssl/rand.h>

#include <cstring>
#include <map>
#include <mutex>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"

namespace qel::fx::dbms {
namespace {

using Uid = std::array<std::uint8_t, 10>;

struct Registry {
    std::mutex mutex;
    std::map<Uid, std::shared_ptr<DictDatabase>> dicts;
};

Registry& registry() {
    static Registry* r = new Registry();  // never destroyed: handles may be used during exit
    return *r;
}

}  // namespace

std::expected<layout_types::Any0_, std::string> create_db(const CreateDbOptions& options) {
    auto dict_token = type_store_manager::get_or_generate_encoding("DictDatabase");
    if (!dict_token) return std::unexpected(dict_token.error());
    const bool is_dict = std::memcmp(options.entity_type.bytes.data() + 1, dict_token->data(), 5) == 0;
    if (!is_dict || options.persistence != Persistence::InMemory)
        qel::panic("not yet implemented: databases other than dictionaries in memory");
    auto db = DictDatabase::in_memory({}, options.size.value_or(0));
    if (!db) return std::unexpected(db.error());
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Uid uid{};
    do {
        if (RAND_bytes(uid.data(), static_cast<int>(uid.size())) != 1) return std::unexpected("no random bytes for a UID");
    } while (r.dicts.contains(uid));
    r.dicts.emplace(uid, *db);
    layout_types::DictDatabase_ handle{};
    handle.bytes[0] = 81;
    handle.bytes[1] = 4;
    std::memcpy(handle.bytes.data() + 2, uid.data(), uid.size());
    return layout_types::Any0_::from(handle);
}

}  // namespace qel::fx::dbms
