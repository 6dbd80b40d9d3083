// value_hash: the content hash of a value exactly as stored (the hash store's key). The digest is
// taken over the whole encoding, so the same number in two widths, or the same members in two
// layouts or orders, hash differently; the descriptor records what kind of value it was.
#include "qel_functions/hashing/value_hash.hpp"

#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/any1.hpp"
#include "various/digests.hpp"

namespace qel::qel_functions::hashing {

using namespace layout_types;

namespace {

std::array<std::uint8_t, 5> token_at(const std::uint8_t* p) {
    std::array<std::uint8_t, 5> t;
    std::memcpy(t.data(), p, 5);
    return t;
}

QelValueHash_ hashed(const HashedKind& kind, ValueBytes encoding) {
    return QelValueHash_::new_(kind, various::blake3_digest(encoding));
}

}  // namespace

std::optional<HashedKind> value_hash_kind(ValueBytes enc) {
    const std::uint8_t* p = enc.data();
    using B = HashedKind::Broad;
    switch (p[0]) {
    case 7: return HashedKind::broad(B::Nil);
    case 8: return HashedKind::broad(B::Bool);
    case 9: case 10: case 11: case 12: case 13: case 14: case 79: return HashedKind::broad(B::Int);
    case 15: case 16: return HashedKind::broad(B::Float);
    case 17: case 18: case 19: return HashedKind::broad(B::String);
    case 20: case 21: case 22: return HashedKind::broad(B::Bytes);
    case 40: case 41: return HashedKind::broad(B::Array);
    case 96: case 97: return HashedKind::broad(B::Set);
    case 36: case 37: return HashedKind::broad(B::Dict);
    case 56: return HashedKind::broad(B::Graph);
    case 35: case 32: case 33: case 34: case 44: case 45: case 46: return HashedKind::typed(1, token_at(p + 1));
    case 69: return HashedKind::typed(2, token_at(p + 2));
    case 67: case 68: case 80: case 28: case 62: return HashedKind::header1(p[0]);
    case 42:
        if (p[1] == 16 || p[1] == 32 || p[1] == 33) return HashedKind::broad(B::Array);
        break;
    case 82:
        if (p[1] == 3) return HashedKind::broad(B::Dict);
        break;
    case 83:
        if (p[1] == 2) return HashedKind::broad(B::Graph);
        break;
    case 89:
        if (p[1] >= 1 && p[1] <= 3) return HashedKind::typed(1, token_at(p + 2));
        break;
    case 74:
        if (p[1] == 1 || p[1] == 2) return HashedKind::typed(3, token_at(p + 2));
        break;
    case 75:
        if (p[1] >= 2 && p[1] <= 8) return HashedKind::header2(75, p[1]);
        break;
    case 76:
        if (p[1] >= 1 && p[1] <= 4) return HashedKind::header2(76, p[1]);
        break;
    case 77:
        if (p[1] == 1 || p[1] == 2) return HashedKind::header2(77, p[1]);
        break;
    case 88:
        if (p[1] == 1) return HashedKind::header2(88, 1);
        break;
    default: break;
    }
    return std::nullopt;
}

QelValueHash_ value_hash(const Any0_& x) {
    const ValueBytes enc = x.to_bytes();
    const auto kind = value_hash_kind(enc);
    if (!kind) panic("not yet implemented: value_hash not yet implemented for type: " + debug_form(to_Any1(x)));
    return hashed(*kind, enc);
}

// Union and intersection types have a method of their own; the general method does not take them.
QelValueHash_ value_hash_of_type_members(ValueBytes enc) { return hashed(HashedKind::header1(enc[0]), enc); }

}  // namespace qel::qel_functions::hashing
