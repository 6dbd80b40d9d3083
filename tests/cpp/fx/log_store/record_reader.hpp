#pragma once
// Tests only: reads back the bytes of a record entity (header 44, the type token, then a Dict1 or
// Dict2 of fields whose keys are strings and whose values are strings, Float64 or Time values).
// A Time value reads back as its raw tick count.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fx/log_store/record_entity.hpp"

namespace qel::fx::log_store::testing {

inline std::optional<RecordEntity> read_record_entity(const std::vector<std::uint8_t>& b) {
    if (b.size() < 8 || b[0] != 44) return std::nullopt;
    RecordEntity e;
    std::memcpy(e.token.data(), b.data() + 1, 5);
    std::size_t at = 6, end;
    if (b[at] == 36) {
        end = at + 2 + b[at + 1];
        at += 2;
    } else if (b[at] == 37 && b.size() >= at + 9) {
        std::uint64_t n;
        std::memcpy(&n, b.data() + at + 1, 8);
        end = at + 9 + n;
        at += 9;
    } else {
        return std::nullopt;
    }
    if (end > b.size()) return std::nullopt;
    auto read_string = [&](std::string& out) -> bool {
        std::size_t len, head;
        if (at >= end) return false;
        if (b[at] == 17) { len = b[at + 1]; head = 2; }
        else if (b[at] == 18) { std::uint16_t n; std::memcpy(&n, b.data() + at + 1, 2); len = n; head = 3; }
        else if (b[at] == 19) { std::uint64_t n; std::memcpy(&n, b.data() + at + 1, 8); len = n; head = 9; }
        else return false;
        if (at + head + len > end) return false;
        out.assign(reinterpret_cast<const char*>(b.data() + at + head), len);
        at += head + len;
        return true;
    };
    while (at < end) {
        std::string key;
        if (!read_string(key)) return std::nullopt;
        if (at >= end) return std::nullopt;
        if (b[at] == 16 || b[at] == 67) {
            if (at + 9 > end) return std::nullopt;
            if (b[at] == 16) {
                double d;
                std::memcpy(&d, b.data() + at + 1, 8);
                e.fields.push_back({key, d});
            } else {
                std::int64_t ticks;
                std::memcpy(&ticks, b.data() + at + 1, 8);
                e.fields.push_back({key, UnixSeconds{static_cast<double>(ticks)}});
            }
            at += 9;
        } else {
            std::string value;
            if (!read_string(value)) return std::nullopt;
            e.fields.push_back({key, value});
        }
    }
    return e;
}

}  // namespace qel::fx::log_store::testing
