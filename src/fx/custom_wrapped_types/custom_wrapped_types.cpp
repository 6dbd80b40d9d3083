#include "fx/custom_wrapped_types/custom_wrapped_types.hpp"

#include <algorithm>
#include <mutex>

#include "union_types/type_definitions.hpp"

namespace qel::fx::custom_wrapped_types {

namespace {

struct Entry {
    std::string name;
    Encoding encoding;
    std::vector<std::uint8_t> wrapped_type;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
};

Registry& registry() {
    static Registry r;
    static std::once_flag filled;
    std::call_once(filled, [] {
        const auto bytes_of = [](union_types::NamedType t) {
            const auto b = union_types::named_type_bytes(t);
            return std::vector<std::uint8_t>(b.begin(), b.end());
        };
        const auto text = bytes_of(union_types::NamedType::QelString);
        const auto bytes = bytes_of(union_types::NamedType::Bytes);
        r.entries = {
            {"HTML", {0x10, 0x97, 0xbe, 0xad, 0xb7}, text},
            {"WordDocument", {0x02, 0x2c, 0x07, 0xf7, 0xe3}, bytes},
            {"ExcelDocument", {0x4d, 0x27, 0x02, 0xb8, 0xa5}, bytes},
            {"PowerPointDocument", {0x98, 0x3f, 0x80, 0x6d, 0xaa}, bytes},
            {"SvelteComponent", {0x80, 0x25, 0x24, 0x38, 0x72}, text},
        };
    });
    return r;
}

template <class Match, class Take>
auto find(Match match, Take take) -> std::optional<decltype(take(std::declval<const Entry&>()))> {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const Entry& e : r.entries)
        if (match(e)) return take(e);
    return std::nullopt;
}

bool same(const Encoding& a, std::span<const std::uint8_t, 5> b) { return std::equal(a.begin(), a.end(), b.begin()); }

}  // namespace

std::optional<Encoding> cache_lookup_forward(std::string_view name) {
    return find([&](const Entry& e) { return e.name == name; }, [](const Entry& e) { return e.encoding; });
}

std::optional<std::string> cache_lookup_reverse(std::span<const std::uint8_t, 5> encoding) {
    return find([&](const Entry& e) { return same(e.encoding, encoding); }, [](const Entry& e) { return e.name; });
}

std::optional<std::vector<std::uint8_t>> get_wrapped_type_bytes_for_encoding(std::span<const std::uint8_t, 5> encoding) {
    return find([&](const Entry& e) { return same(e.encoding, encoding); }, [](const Entry& e) { return e.wrapped_type; });
}

std::string encoding_debug_list(std::span<const std::uint8_t, 5> encoding) {
    std::string out = "[";
    for (std::size_t i = 0; i < 5; ++i) {
        if (i) out += ", ";
        out += std::to_string(encoding[i]);
    }
    return out + "]";
}

}  // namespace qel::fx::custom_wrapped_types
