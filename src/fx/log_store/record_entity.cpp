#include "fx/log_store/record_entity.hpp"

#include <chrono>
#include <cstring>

#include "qel_functions/times/unix_time_to_time.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::log_store {
namespace {

layout_types::Time_ time_at(double unix_seconds) noexcept {
    return layout_types::Time_::from_ticks(qel_functions::times::unix_seconds_to_ticks(unix_seconds));
}

}  // namespace

const RecordFieldValue* RecordEntity::field(std::string_view key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

std::vector<std::uint8_t> encode_record_entity(const RecordEntity& entity) {
    namespace mem = various::memory;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(256);
    auto fields = mem::EntityMut(entity.token, mem::get_buffer_control(bytes)).change_type_to_entity_unidentified_fields();
    for (const auto& [key, value] : entity.fields) {
        std::string_view k = key;
        if (const auto* s = std::get_if<std::string>(&value))
            fields = std::move(fields).add_field(k, std::string_view(*s));
        else if (const auto* d = std::get_if<double>(&value))
            fields = std::move(fields).add_field(k, *d);
        else
            fields = std::move(fields).add_field(k, time_at(std::get<UnixSeconds>(value).seconds));
    }
    std::move(fields).freeze();
    // Freezing into the short form leaves the bytes it moved down behind the value: keep exactly
    // the value.
    bytes.resize(layout_types::size_of_qelvalue_at_ptr(bytes.data()));
    return bytes;
}

UnixSeconds unix_seconds_now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs);
    return UnixSeconds{static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) * 1e-9};
}

}  // namespace qel::fx::log_store
