#include "qel_functions/hashing/msd_hash.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "qel_functions/collections/canonical_compact.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "various/digests.hpp"

namespace qel::qel_functions::hashing {

using namespace layout_types;

namespace {

void xor_into(Digest32& acc, const Digest32& d) {
    for (std::size_t i = 0; i < acc.size(); ++i) acc[i] ^= d[i];
}

Digest32 start(std::uint8_t first) {
    Digest32 d{};
    d[0] = first;
    return d;
}

// The content record: 99, the kind code (u16), the content length (48 bits), the content.
Digest32 content_record(std::uint16_t code, std::span<const std::uint8_t> content) {
    std::vector<std::uint8_t> r;
    r.reserve(9 + content.size());
    r.push_back(99);
    r.push_back(static_cast<std::uint8_t>(code));
    r.push_back(static_cast<std::uint8_t>(code >> 8));
    const std::uint64_t n = content.size();
    for (int i = 0; i < 6; ++i) r.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    r.insert(r.end(), content.begin(), content.end());
    return various::blake3_digest(r);
}

std::uint64_t read_le(const std::uint8_t* p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

[[noreturn]] void no_rule(const Any0_& x) {
    panic("not implemented: `msd_hash` not implemented for this type: " + debug_form(to_any0(types::primary_type(x))));
}

// Tokens of the office-document entity types, whose digest is their content alone.
std::optional<std::uint16_t> document_code(const std::uint8_t* token) {
    static constexpr std::uint8_t word[5] = {0x15, 0x9a, 0x80, 0xcf, 0xb9};
    static constexpr std::uint8_t excel[5] = {0xfc, 0x03, 0x66, 0xe2, 0xa7};
    static constexpr std::uint8_t powerpoint[5] = {0xfd, 0xcc, 0x13, 0x53, 0x67};
    if (std::memcmp(token, word, 5) == 0) return 3;
    if (std::memcmp(token, excel, 5) == 0) return 4;
    if (std::memcmp(token, powerpoint, 5) == 0) return 5;
    return std::nullopt;
}

Digest32 entity_digest(const Any0_& x) {
    const std::uint8_t* token = types::entity_type_token(x);
    if (const auto code = document_code(token)) {
        const auto fields = entity_fields(*x.to_Entity());
        if (!fields) panic("called `Result::unwrap()` on an `Err` value: KeyNotFound: content");
        auto content = typed_field<Bytes_>(*fields, "content");
        if (!content)
            panic("called `Result::unwrap()` on an `Err` value: " + debug_form(Any0_::from(content.error())));
        return content_record(*code, content->data_as_bytes());
    }
    // Other entities are digested through the triples that would write them into a graph; the
    // conversion to triples is not available yet.
    panic("not yet implemented");
}

}  // namespace

Digest32 triple_hash(const Array_& triple) {
    Digest32 acc{};
    ArrayIterator it = triple.into_iter();
    std::size_t i = 0;
    while (auto e = it.next()) {
        if (i >= 3) panic("msd_hash: a triple holds at most three values");
        Digest32 d = msd_digest(*e);
        std::rotate(d.begin(), d.end() - (2 - static_cast<std::ptrdiff_t>(i)), d.end());
        xor_into(acc, d);
        ++i;
    }
    return various::blake3_digest(acc);
}

Digest32 msd_digest(const Any0_& x) {
    const ValueBytes enc = x.to_bytes();
    const std::uint8_t* p = enc.data();
    switch (p[0]) {
    case 7: case 8: case 67: return various::blake3_digest(enc);
    case 9: case 10: case 11: case 12: case 13: case 14: case 79:
    case 15: case 16:
    case 17: case 18: case 19:
    case 20: case 21: case 22: {
        const Any0_ compact = collections::canonical_compact(x);
        return various::blake3_digest(compact.to_bytes());
    }
    case 40: case 41: case 42: {
        if (p[0] == 42 && p[1] != 16 && p[1] != 32 && p[1] != 33) break;
        Digest32 acc = start(2);
        ArrayIterator it = x.narrow<Array_>()->into_iter();
        std::uint64_t i = 0;
        while (auto e = it.next()) {
            // compacting a member first gives it the digest it has anyway
            const Digest32 d = msd_digest(*e);
            std::uint8_t buf[40];
            for (int k = 0; k < 8; ++k) buf[k] = static_cast<std::uint8_t>(i >> (8 * k));
            std::memcpy(buf + 8, d.data(), 32);
            xor_into(acc, various::blake3_digest(buf));
            ++i;
        }
        return acc;
    }
    case 96: case 97: {
        Digest32 acc = start(3);
        IteratorArray1 it = set_elements(*x.narrow<Set_>());
        while (auto e = it.next()) xor_into(acc, msd_digest(*e));
        return acc;
    }
    case 36: case 37: case 82: {
        if (p[0] == 82 && p[1] != 3) break;
        Digest32 acc = start(4);
        IteratorItemsDict1 it = dict_items(*x.narrow<Dict_>());
        while (auto kv = it.next()) {
            std::uint8_t buf[64];
            const Digest32 k = msd_digest(kv->first), v = msd_digest(kv->second);
            std::memcpy(buf, k.data(), 32);
            std::memcpy(buf + 32, v.data(), 32);
            xor_into(acc, various::blake3_digest(buf));
        }
        return acc;
    }
    case 35: case 32: case 33: case 34: case 44: case 45: case 46: return entity_digest(x);
    case 89:
        if (p[1] >= 1 && p[1] <= 3) return entity_digest(x);
        break;
    case 88:
        if (p[1] == 1) return content_record(2, enc.subspan(8, read_le(p + 2, 6)));
        break;
    case 75:
        switch (p[1]) {
        case 2: case 3: case 4: case 5:
            return content_record(static_cast<std::uint16_t>(99 + p[1]), enc.subspan(6, read_le(p + 2, 4)));
        case 6: {
            const auto text = qel_value_from_pointer_no_copy(p + 2).narrow<String_>()->as_str();
            return content_record(100, std::span<const std::uint8_t>(
                                           reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        }
        case 7: case 8:
            panic("not implemented: `msd_hash` is only implemented for some images types. Got " + debug_form(x));
        default: break;
        }
        break;
    default: break;
    }
    no_rule(x);
}

}  // namespace qel::qel_functions::hashing
