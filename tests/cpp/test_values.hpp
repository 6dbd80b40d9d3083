#pragma once
// Hand-built encodings for tests, read in place. Every encoding is kept alive by the pool until
// the test ends, so handles into it stay valid.
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/any0.hpp"

namespace test_values {

using Bytes = std::vector<std::uint8_t>;
using qel::layout_types::Any0_;

template <class T>
inline void put(Bytes& b, T v) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes i8(std::int8_t v) { return {9, static_cast<std::uint8_t>(v)}; }
inline Bytes u8(std::uint8_t v) { return {79, v}; }
inline Bytes i32(std::int32_t v) { Bytes b{10}; put(b, v); return b; }
inline Bytes u32(std::uint32_t v) { Bytes b{13}; put(b, v); return b; }
inline Bytes i64(std::int64_t v) { Bytes b{11}; put(b, v); return b; }
inline Bytes u64(std::uint64_t v) { Bytes b{14}; put(b, v); return b; }
inline Bytes i128(__int128 v) { Bytes b{12}; put(b, v); return b; }
inline Bytes f64(double v) { Bytes b{16}; put(b, v); return b; }
inline Bytes f32(float v) { Bytes b{15}; put(b, v); return b; }
inline Bytes boolean(std::uint8_t byte) { return {8, byte}; }
inline Bytes nil() { return {7, 0}; }
inline Bytes time_ticks(std::int64_t t) { Bytes b{67}; put(b, t); return b; }
inline Bytes date(std::int16_t y, std::uint8_t m, std::uint8_t d) { Bytes b{68}; put(b, y); b.push_back(m); b.push_back(d); return b; }

inline Bytes with_u8_len(std::uint8_t header, const Bytes& payload) {
    Bytes b{header, static_cast<std::uint8_t>(payload.size())};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
inline Bytes with_u64_len(std::uint8_t header, const Bytes& payload) {
    Bytes b{header};
    put(b, static_cast<std::uint64_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
inline Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline Bytes str_short(std::string_view s) { return with_u8_len(17, text_bytes(s)); }
inline Bytes str_medium(std::string_view s) {
    Bytes b{18};
    put(b, static_cast<std::uint16_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
inline Bytes str_long(std::string_view s) { return with_u64_len(19, text_bytes(s)); }
inline Bytes bytes_short(std::string_view s) { return with_u8_len(20, text_bytes(s)); }
inline Bytes bytes_long(std::string_view s) { return with_u64_len(22, text_bytes(s)); }

inline Bytes array1(std::initializer_list<Bytes> e) { return with_u8_len(40, cat(e)); }
inline Bytes array2(std::initializer_list<Bytes> e) { return with_u64_len(41, cat(e)); }
inline Bytes set1(std::initializer_list<Bytes> e) { return with_u8_len(96, cat(e)); }
inline Bytes set2(std::initializer_list<Bytes> e) { return with_u64_len(97, cat(e)); }
// Keys and values alternating.
inline Bytes dict1(std::initializer_list<Bytes> kv) { return with_u8_len(36, cat(kv)); }
inline Bytes dict2(std::initializer_list<Bytes> kv) { return with_u64_len(37, cat(kv)); }

inline const Bytes kToken = {1, 2, 3, 4, 5};
inline const Bytes kOtherToken = {1, 2, 3, 4, 6};
inline const Bytes kUid = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

inline Bytes entity_unidentified(const Bytes& token = kToken) { return cat({{35}, token}); }
inline Bytes entity_unidentified_fields(const Bytes& fields, const Bytes& token = kToken) { return cat({{44}, token, fields}); }
inline Bytes entity_uid(const Bytes& uid = kUid, const Bytes& token = kToken) { return cat({{33}, token, uid}); }
inline Bytes entity_uid_fields(const Bytes& fields, const Bytes& uid = kUid) { return cat({{45}, kToken, uid, fields}); }
inline Bytes entity_local_name(const Bytes& name, std::uint8_t flag = 0) { return cat({{32}, kToken, {flag}, name}); }
inline Bytes entity_local_name_fields(const Bytes& name, const Bytes& fields, std::uint8_t flag = 0) {
    return cat({{46}, kToken, {flag}, name, fields});
}
inline Bytes error_without_uid(const Bytes& fields) { return cat({{74, 1}, kToken, fields}); }
inline Bytes fx_instance(const Bytes& entity) { return cat({{69}, entity}); }
// A lazy value: its input and an operation chain (here any two values).
inline Bytes lazy(const Bytes& input, const Bytes& chain) { return with_u64_len(28, cat({input, chain})); }
inline Bytes graph_ref(std::uint8_t hash_byte, std::uint64_t offset) {
    Bytes b{101};
    b.insert(b.end(), 32, hash_byte);
    put(b, offset);
    return b;
}

// Keeps encodings alive and reads them in place.
class Pool {
public:
    Any0_ operator()(Bytes b) {
        store_.push_back(std::move(b));
        return qel::layout_types::qel_value_from_pointer_no_copy(store_.back().data());
    }
    const Bytes& last() const { return store_.back(); }

private:
    std::deque<Bytes> store_;
};

template <class F>
std::string panic_text(F&& f) {
    try {
        f();
    } catch (const qel::Panic& p) {
        return p.what();
    }
    return "<no panic>";
}

}  // namespace test_values
