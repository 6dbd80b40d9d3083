#include "fx/log_store/record_entity.hpp"

#include <chrono>

namespace qel::fx::log_store {

const RecordFieldValue* RecordEntity::field(std::string_view key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

RecordEntity make_record_entity(std::string type_name, type_store_manager::EntityTypeToken token,
                                std::vector<std::pair<std::string, RecordFieldValue>> fields) {
    return RecordEntity{std::move(type_name), token, std::move(fields)};
}

UnixSeconds unix_seconds_now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs);
    return UnixSeconds{static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) * 1e-9};
}

}  // namespace qel::fx::log_store
