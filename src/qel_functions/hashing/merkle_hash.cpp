#include "qel_functions/hashing/merkle_hash.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/header_codes.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "various/digests.hpp"
#include "various/muhash3072.hpp"

namespace qel::qel_functions::hashing {

using namespace layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A preimage either owned or, for leaves, the value's own bytes read in place.
struct Preimage {
    HashedKind kind;
    Bytes owned;
    std::span<const std::uint8_t> view;
    bool is_view = false;
    std::span<const std::uint8_t> bytes() const { return is_view ? view : std::span<const std::uint8_t>(owned); }
};

Preimage leaf(HashedKind kind, std::span<const std::uint8_t> encoding) { return {kind, {}, encoding, true}; }

void put(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }
void put(Bytes& b, std::span<const std::uint8_t> bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); }
void put_byte(Bytes& b, std::uint8_t v) { b.push_back(v); }
void put_u64(Bytes& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// A key (or any encoding) entering by its bytes: its length as u64, then the bytes.
void put_counted_key(Bytes& b, std::span<const std::uint8_t> encoding) {
    put_u64(b, encoding.size());
    put(b, encoding);
}
void put_counted_child(Bytes& b, const MerkleBytes& child) {
    put_u64(b, child.size());
    put(b, child);
}
// A type token under the header of its kind of type (30 entity, 31 relation, 60 error, 63 effect).
void put_type_bytes(Bytes& b, std::uint8_t header, const std::uint8_t* token) {
    put_byte(b, header);
    put(b, std::span<const std::uint8_t>(token, 5));
}

std::array<std::uint8_t, 5> token_at(const std::uint8_t* p) {
    std::array<std::uint8_t, 5> t;
    std::memcpy(t.data(), p, 5);
    return t;
}

Any0_ value_at(const std::uint8_t* p) { return qel_value_from_pointer_no_copy(p); }
std::size_t size_at(const std::uint8_t* p) { return value_at(p).to_bytes().size(); }

std::uint64_t read_u48(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 5; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
std::uint64_t read_u64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Unordered members: each entry preimage goes into the multiset and is counted; the final
// preimage carries the count and the multiset's normalized bytes.
struct Multiset {
    various::MuHash3072 mu;
    std::uint64_t count = 0;
    void insert(const Bytes& entry) {
        mu.insert(entry);
        ++count;
    }
    void finish_into(Bytes& out) const {
        put_u64(out, count);
        const auto n = mu.normalized_bytes();
        put(out, std::span<const std::uint8_t>(n));
    }
};

[[noreturn]] void no_merkle_form(const Any0_& x) {
    panic("not implemented: `merkle_hash` not implemented for this type: " +
          debug_form(to_any0(types::primary_type(x))));
}

[[noreturn]] void unwrap_none() { panic("called `Option::unwrap()` on a `None` value"); }

bool is_array_header(const std::uint8_t* p) {
    return p[0] == 40 || p[0] == 41 || (p[0] == 42 && (p[1] == 16 || p[1] == 32 || p[1] == 33));
}

Array_ array_at(const std::uint8_t* p, const char* broken) {
    auto a = value_at(p).narrow<Array_>();
    if (!a) panic(broken);
    return *a;
}

// Entries "tag + counted key + counted child value" for every pair of a dict.
void pairs_into(Multiset& m, const Dict_& dict, std::string_view entry_tag) {
    IteratorItemsDict1 it = dict_items(dict);
    while (auto kv = it.next()) {
        const MerkleBytes child = merkle_hash_bytes(kv->second);
        const ValueBytes key = kv->first.to_bytes();
        Bytes entry;
        entry.reserve(entry_tag.size() + 8 + key.size() + 8 + child.size());
        put(entry, entry_tag);
        put_counted_key(entry, key);
        put_counted_child(entry, child);
        m.insert(entry);
    }
}

Preimage owned(HashedKind kind, Bytes bytes) { return {kind, std::move(bytes), {}, false}; }

// Tag + the child value of one part.
Preimage wrapper(HashedKind kind, std::string_view tag, const Any0_& part) {
    const MerkleBytes child = merkle_hash_bytes(part);
    Bytes b;
    b.reserve(tag.size() + child.size());
    put(b, tag);
    put(b, child);
    return owned(kind, std::move(b));
}

// ---- arrays, sets, dicts ----

Preimage array_preimage(const Any0_& x) {
    Bytes digests;
    ArrayIterator it = x.narrow<Array_>()->into_iter();
    while (auto e = it.next()) {
        const MerkleBytes child = merkle_hash_bytes(*e);
        digests.insert(digests.end(), child.begin() + 7, child.end());
    }
    return owned(HashedKind::broad(HashedKind::Broad::Array), std::move(digests));
}

Preimage set_preimage(const Any0_& x) {
    static constexpr std::string_view kEntry = "qel-merkle-hash-set-entry-v1";
    Multiset m;
    IteratorArray1 it = set_elements(*x.narrow<Set_>());
    while (auto e = it.next()) {
        const MerkleBytes child = merkle_hash_bytes(*e);
        Bytes entry;
        entry.reserve(kEntry.size() + 8 + child.size());
        put(entry, kEntry);
        put_counted_child(entry, child);
        m.insert(entry);
    }
    Bytes b;
    put(b, std::string_view("qel-merkle-hash-set-v2"));
    m.finish_into(b);
    return owned(HashedKind::broad(HashedKind::Broad::Set), std::move(b));
}

Preimage dict_preimage(const Dict_& dict) {
    Multiset m;
    pairs_into(m, dict, "qel-merkle-hash-dict-entry-v1");
    Bytes b;
    put(b, std::string_view("qel-merkle-hash-dict-v2"));
    m.finish_into(b);
    return owned(HashedKind::broad(HashedKind::Broad::Dict), std::move(b));
}

// ---- entities, errors, effect instances ----

Preimage entity_preimage(const Any0_& x, const std::uint8_t* p, std::span<const std::uint8_t> enc) {
    const std::uint8_t h = p[0];
    switch (h) {
    case 35: case 32: case 33: return leaf(HashedKind::header1(h), enc);
    case 34: return leaf(HashedKind::typed(1, token_at(p + 1)), enc);
    default: break;
    }
    const auto entity = x.to_Entity();
    const auto fields = entity ? entity_fields(*entity) : std::nullopt;
    if (h == 44 || h == 45 || h == 46) {
        Multiset m;
        pairs_into(m, *fields, "qel-merkle-hash-entity-field-v1");
        Bytes b;
        if (h == 44) {
            put_byte(b, 3);
            put_type_bytes(b, 30, p + 1);
        } else if (h == 46) {
            put_byte(b, 4);
            put_type_bytes(b, 30, p + 1);
            // the local name after the flag byte, by its encoding; the flag does not enter
            put(b, std::span<const std::uint8_t>(p + 7, size_at(p + 7)));
        } else {
            put_byte(b, 5);
            put_type_bytes(b, 30, p + 1);
            put(b, std::span<const std::uint8_t>(p + 6, 10));
        }
        m.finish_into(b);
        return owned(HashedKind::typed(1, token_at(p + 1)), std::move(b));
    }
    // snapshots with fields, complete (89/1) and partial (89/2)
    const bool partial = p[1] == 2;
    const std::uint8_t meta = p[35];
    if (meta != 7 && meta != 36 && meta != 37)
        panic(std::string(partial ? "EntitySnapshotPartialFields_" : "EntitySnapshotFields_") +
              " metadata must be Dict or Nil, found header byte: " + std::to_string(meta));
    Multiset m;
    pairs_into(m, *fields, "qel-merkle-hash-entity-snapshot-field-v1");
    const MerkleBytes meta_child = merkle_hash_bytes(value_at(p + 35));
    Bytes b;
    put(b, partial ? std::string_view("qel-merkle-hash-entity-snapshot-partial-fields-v1")
                   : std::string_view("qel-merkle-hash-entity-snapshot-fields-v1"));
    put_type_bytes(b, 30, p + 2);
    put(b, std::span<const std::uint8_t>(p + 13, 22));
    put(b, meta_child);
    m.finish_into(b);
    return owned(HashedKind::typed(1, token_at(p + 2)), std::move(b));
}

Preimage error_preimage(const std::uint8_t* p) {
    const auto dict = value_at(p + 7).narrow<Dict_>();
    if (!dict) panic("ErrorWithoutUID_ fields must be a Dict");
    Multiset m;
    pairs_into(m, *dict, "qel-merkle-hash-error-field-v1");
    Bytes b;
    put(b, std::string_view("qel-merkle-hash-error-without-uid-v1"));
    put_type_bytes(b, 60, p + 2);
    m.finish_into(b);
    return owned(HashedKind::typed(3, token_at(p + 2)), std::move(b));
}

Preimage fx_instance_preimage(const std::uint8_t* p) {
    const MerkleBytes child = merkle_hash_bytes(value_at(p + 1));
    Bytes b;
    put(b, std::string_view("qel-merkle-hash-fx-instance-v1"));
    put(b, std::span<const std::uint8_t>(p + 2, 5));
    put(b, child);
    return owned(HashedKind::typed(2, token_at(p + 2)), std::move(b));
}

// ---- type values ----

// The members of a union or an intersection enter by their encodings.
Preimage member_set_preimage(const std::uint8_t* p, std::string_view entry_tag, std::string_view final_tag) {
    Multiset m;
    ArrayIterator it = array_at(p + 1, "the members of a union type must be an Array").into_iter();
    while (auto member = it.next()) {
        const ValueBytes enc = member->to_bytes();
        Bytes entry;
        entry.reserve(entry_tag.size() + 8 + enc.size());
        put(entry, entry_tag);
        put_counted_key(entry, enc);
        m.insert(entry);
    }
    Bytes b;
    put(b, final_tag);
    m.finish_into(b);
    return owned(HashedKind::header1(p[0]), std::move(b));
}

Preimage triple_type_preimage(const std::uint8_t* p, std::string_view tag) {
    const std::uint8_t* src = p + 6;
    const std::uint8_t* trg = src + size_at(src);
    const MerkleBytes s = merkle_hash_bytes(value_at(src));
    const MerkleBytes t = merkle_hash_bytes(value_at(trg));
    Bytes b;
    put(b, tag);
    put_type_bytes(b, 31, p + 1);
    put(b, s);
    put(b, t);
    return owned(HashedKind::header1(p[0]), std::move(b));
}

enum class EntryLayout { Counted, Plain };

// The fields of a refined type: three-element arrays [arity code, name, type].
void refined_fields_into(Multiset& m, const std::uint8_t* fields_at, std::string_view kind_name,
                         std::string_view field_tag, EntryLayout layout) {
    const std::string triples = std::string(kind_name) + " fields are triples";
    ArrayIterator it = array_at(fields_at, triples.c_str()).into_iter();
    while (auto field = it.next()) {
        const auto parts_array = field->narrow<Array_>();
        if (!parts_array) panic(triples);
        std::vector<Any0_> parts;
        ArrayIterator pit = parts_array->into_iter();
        while (auto part = pit.next()) parts.push_back(*part);
        if (parts.size() != 3) panic("internal error: entered unreachable code: " + triples);
        const MerkleBytes child = merkle_hash_bytes(parts[2]);
        const ValueBytes arity = parts[0].to_bytes();
        const ValueBytes name = parts[1].to_bytes();
        Bytes entry;
        entry.reserve(field_tag.size() + 24 + arity.size() + name.size() + child.size());
        put(entry, field_tag);
        if (layout == EntryLayout::Counted) {
            put_counted_key(entry, arity);
            put_counted_key(entry, name);
            put_counted_child(entry, child);
        } else {
            put(entry, arity);
            put(entry, name);
            put(entry, child);
        }
        m.insert(entry);
    }
}

std::uint8_t open_flag(std::uint8_t stored) { return stored == 1 ? 1 : 0; }

[[noreturn]] void bad_uid_flag(std::uint8_t v) { panic("💥 Invalid uid_specification flag value: " + std::to_string(v)); }

Preimage refined_fields_preimage(const std::uint8_t* p) {
    Multiset m;
    Bytes b;
    switch (p[1]) {
    case 1:  // refined entity type
        if (p[8] < 1 || p[8] > 7) bad_uid_flag(p[8]);
        refined_fields_into(m, p + 9, "RefinedEntityType", "qel-merkle-hash-refined-entity-type-field-v1",
                            EntryLayout::Counted);
        put(b, std::string_view("qel-merkle-hash-refined-entity-type-v1"));
        put_type_bytes(b, 30, p + 2);
        put_byte(b, open_flag(p[7]));
        put_byte(b, p[8]);
        break;
    case 11:  // refined effect type
        refined_fields_into(m, p + 8, "RefinedFXType", "qel-merkle-hash-refined-fx-type-field-v1",
                            EntryLayout::Counted);
        put(b, std::string_view("qel-merkle-hash-refined-fx-type-v1"));
        put_type_bytes(b, 63, p + 2);
        put_byte(b, open_flag(p[7]));
        break;
    case 10:  // refined error type
        if (p[8] < 1 || p[8] > 3) bad_uid_flag(p[8]);
        refined_fields_into(m, p + 9, "RefinedErrorType", "qel-merkle-hash-refined-error-type-field-v1",
                            EntryLayout::Plain);
        put(b, std::string_view("qel-merkle-hash-refined-error-type-v1"));
        put_type_bytes(b, 60, p + 2);
        put_byte(b, open_flag(p[7]));
        put_byte(b, p[8]);
        break;
    default:  // 7: RefinedDictB
        refined_fields_into(m, p + 3, "RefinedDictB", "qel-merkle-hash-refined-dict-b-field-v1", EntryLayout::Plain);
        put(b, std::string_view("qel-merkle-hash-refined-dict-b-v1"));
        put_byte(b, open_flag(p[2]));
        break;
    }
    m.finish_into(b);
    return owned(HashedKind::header2(66, p[1]), std::move(b));
}

Preimage graph_schema_preimage(const std::uint8_t* p) {
    static constexpr std::string_view kEntry = "qel-merkle-hash-refined-graph-type-schema-v1";
    if (!is_array_header(p + 3)) panic("RefinedGraphType entity_schemas must be an Array");
    Multiset m;
    ArrayIterator it = value_at(p + 3).narrow<Array_>()->into_iter();
    while (auto schema = it.next()) {
        const MerkleBytes child = merkle_hash_bytes(*schema);
        Bytes entry;
        entry.reserve(kEntry.size() + child.size());
        put(entry, kEntry);
        put(entry, child);
        m.insert(entry);
    }
    Bytes b;
    put(b, std::string_view("qel-merkle-hash-refined-graph-type-v1"));
    put_byte(b, open_flag(p[2]));
    m.finish_into(b);
    return owned(HashedKind::header2(66, 12), std::move(b));
}

// A part that must be a type value; another kind is an absent value.
Any0_ type_part(const std::uint8_t* p) {
    Any0_ v = value_at(p);
    if (!v.to_Type()) unwrap_none();
    return v;
}

Preimage type_wrapper(const std::uint8_t* p, std::string_view tag) {
    return wrapper(HashedKind::header2(p[0], p[1]), tag, type_part(p + 2));
}

// Masked, repeated and annotated types: the tag, the total encoded size, the parts.
Preimage sized_preimage(const std::uint8_t* p) {
    Bytes b;
    const HashedKind kind = HashedKind::header2(70, p[1]);
    if (p[1] == 12) {  // annotated type
        const std::uint8_t* inner = p + 10;
        const std::uint8_t* annotation = inner + size_at(inner);
        const Any0_ t = type_part(inner);
        if (annotation[0] != 72) unwrap_none();
        put(b, std::string_view("qel-merkle-hash-annotated-type-v1"));
        put_u64(b, read_u64(p + 2));
        put(b, merkle_hash_bytes(t));
        put(b, merkle_hash_bytes(value_at(annotation)));
        return owned(kind, std::move(b));
    }
    const std::uint8_t* inner = p + 8;
    const std::uint8_t* second = inner + size_at(inner);
    const Any0_ t = type_part(inner);
    if (p[1] == 21) {  // masked
        const Any0_ mask = type_part(second);
        put(b, std::string_view("qel-merkle-hash-masked-v1"));
        put_u64(b, read_u48(p + 2) + 8);
        put(b, merkle_hash_bytes(t));
        put(b, merkle_hash_bytes(mask));
        return owned(kind, std::move(b));
    }
    // repeated: the quantity constraint is a ZExpression or Nil
    if (second[0] != 61 && second[0] != 7)
        panic("internal error: entered unreachable code: invalid state in 'Repeated_': quantity_constraint must be "
              "a ZExpression or Nil");
    put(b, std::string_view("qel-merkle-hash-repeated-v1"));
    put_u64(b, read_u48(p + 2) + 8);
    put(b, merkle_hash_bytes(t));
    if (second[0] == 61) {
        put_byte(b, 1);
        put(b, merkle_hash_bytes(value_at(second)));
    } else {
        put_byte(b, 0);
    }
    return owned(kind, std::move(b));
}

[[noreturn]] void type_not_implemented(const Any0_& x) {
    panic("not yet implemented: merkle_hash(Type_) is not implemented for " + debug_form(x));
}

Preimage type_preimage(const Any0_& x, const std::uint8_t* p, std::span<const std::uint8_t> enc) {
    switch (p[0]) {
    case 30: case 31: case 60: case 63: case 91: return leaf(HashedKind::header1(p[0]), enc);
    case 48:
        return member_set_preimage(p, "qel-merkle-hash-union-type-entry-v1", "qel-merkle-hash-union-type-v1");
    case 49:
        if (p[1] != 40 && p[1] != 41)
            panic("internal error: entered unreachable code: The second byte in a IntersectionType should always be "
                  "a header code for an Array");
        return member_set_preimage(p, "qel-merkle-hash-intersection-type-entry-v1",
                                   "qel-merkle-hash-intersection-type-v1");
    case 53: return triple_type_preimage(p, "qel-merkle-hash-relation-triple-type-v1");
    case 54: return triple_type_preimage(p, "qel-merkle-hash-plus-relation-triple-type-v1");
    case 55: return triple_type_preimage(p, "qel-merkle-hash-minus-relation-triple-type-v1");
    case 61: return wrapper(HashedKind::header1(61), "qel-merkle-hash-z-expression-v1", value_at(p + 1));
    case 6: return leaf(HashedKind::header2(6, p[1]), enc);
    case 47:
        if (p[1] == 0) {
            if (!header_code_try_from(p[2])) panic("LayoutTypeHeader1Byte_ contains a valid header code");
            return leaf(HashedKind::header1(p[2]), enc);
        }
        (void)header_code2_to_type_name(p[2], p[3]);  // an unknown pair is a broken value
        return leaf(HashedKind::header2(p[2], p[3]), enc);
    case 66:
        switch (p[1]) {
        case 1: case 7: case 10: case 11: return refined_fields_preimage(p);
        case 12: return graph_schema_preimage(p);
        case 8: {
            if (!is_array_header(p + 2)) panic("RefinedTuple must hold an Array");
            return wrapper(HashedKind::header2(66, 8), "qel-merkle-hash-refined-tuple-v1", value_at(p + 2));
        }
        case 2: return type_wrapper(p, "qel-merkle-hash-refined-array-v1");
        case 3: return type_wrapper(p, "qel-merkle-hash-refined-result-v1");
        case 4: return type_wrapper(p, "qel-merkle-hash-refined-option-v1");
        case 5: return type_wrapper(p, "qel-merkle-hash-refined-set-v1");
        case 9: return type_wrapper(p, "qel-merkle-hash-embedded-list-v1");
        case 6: {
            const std::uint8_t* k = p + 2;
            const Any0_ kt = type_part(k);
            const Any0_ vt = type_part(k + size_at(k));
            Bytes b;
            put(b, std::string_view("qel-merkle-hash-refined-dict-a-v1"));
            put(b, merkle_hash_bytes(kt));
            put(b, merkle_hash_bytes(vt));
            return owned(HashedKind::header2(66, 6), std::move(b));
        }
        default: break;
        }
        break;
    case 70:
        switch (p[1]) {
        case 1: case 2: case 3: case 7: case 9: return leaf(HashedKind::header2(70, p[1]), enc);
        case 5: {
            if (p[2] != 96 && p[2] != 97) panic("OneOf must hold a Set");
            return wrapper(HashedKind::header2(70, 5), "qel-merkle-hash-one-of-v1", value_at(p + 2));
        }
        case 8:
        case 22: {
            if (!is_array_header(p + 2)) panic("a Sequence must hold an Array");
            return wrapper(HashedKind::header2(70, p[1]),
                           p[1] == 8 ? "qel-merkle-hash-sequence-v1" : "qel-merkle-hash-subsequence-v1",
                           value_at(p + 2));
        }
        case 4: return type_wrapper(p, "qel-merkle-hash-complement-type-v1");
        case 11: return type_wrapper(p, "qel-merkle-hash-find-first-v1");
        case 12: case 13: case 21: return sized_preimage(p);
        default: break;
        }
        break;
    default: break;
    }
    type_not_implemented(x);
}

// ---- chains, lazy values, queries, streams ----

// The values of a payload [begin, end), in stored order.
std::vector<Any0_> payload_values(const std::uint8_t* begin, const std::uint8_t* end) {
    std::vector<Any0_> out;
    while (begin < end) {
        out.push_back(value_at(begin));
        begin += out.back().to_bytes().size();
    }
    return out;
}

Preimage counted_sequence(HashedKind kind, std::string_view tag, const std::vector<Any0_>& values) {
    Bytes b;
    b.reserve(tag.size() + 8 + 39 * values.size());
    put(b, tag);
    put_u64(b, values.size());
    for (const Any0_& v : values) put(b, merkle_hash_bytes(v));
    return owned(kind, std::move(b));
}

std::string_view chain_tag(std::uint8_t h) {
    switch (h) {
    case 25: return "qel-merkle-hash-qelop-chain-v1";
    case 26: return "qel-merkle-hash-subscribing-op-v1";
    case 27: return "qel-merkle-hash-collecting-op-v1";
    default: return "qel-merkle-hash-lazy-value-v1";
    }
}

MerkleBytes finished(const Preimage& pre) {
    const auto digest = various::blake3_digest(pre.bytes());
    MerkleBytes out{};
    out[0] = 87;
    std::memcpy(out.data() + 1, pre.kind.descriptor.data(), 6);
    std::memcpy(out.data() + 7, digest.data(), 32);
    return out;
}

Preimage derived_stream_preimage(const std::uint8_t* p) {
    const std::uint8_t* begin = p + 10;
    const std::uint8_t* end = begin + read_u64(p + 2);
    if (begin >= end || begin[0] != 64 || begin[1] != 1) panic("StreamDerived payload must begin with StreamNamed");
    const Any0_ root = value_at(begin);
    const MerkleBytes root_child = merkle_hash_bytes(root);
    const auto terms = payload_values(begin + root.to_bytes().size(), end);
    const MerkleBytes chain_child =
        finished(counted_sequence(HashedKind::header1(25), chain_tag(25), terms));
    Bytes b;
    put(b, std::string_view("qel-merkle-hash-stream-derived-v1"));
    put(b, root_child);
    put(b, chain_child);
    return owned(HashedKind::header2(64, 2), std::move(b));
}

// ---- the general method ----

bool is_type_value(const Any0_& x) { return x.to_Type().has_value(); }

Preimage preimage_of(const Any0_& x, std::span<const std::uint8_t> enc) {
    const std::uint8_t* p = enc.data();
    const std::uint8_t h = p[0];
    using B = HashedKind::Broad;
    switch (h) {
    case 7: return leaf(HashedKind::broad(B::Nil), enc);
    case 8: return leaf(HashedKind::broad(B::Bool), enc);
    case 9: case 10: case 11: case 12: case 13: case 14: case 79: return leaf(HashedKind::broad(B::Int), enc);
    case 15: case 16: return leaf(HashedKind::broad(B::Float), enc);
    case 17: case 18: case 19: return leaf(HashedKind::broad(B::String), enc);
    case 20: case 21: case 22: return leaf(HashedKind::broad(B::Bytes), enc);
    case 67: case 68: case 80: case 99: case 92: case 86: return leaf(HashedKind::header1(h), enc);
    case 40: case 41: return array_preimage(x);
    case 96: case 97: return set_preimage(x);
    case 36: case 37: return dict_preimage(*x.narrow<Dict_>());
    case 35: case 32: case 33: case 34: case 44: case 45: case 46: return entity_preimage(x, p, enc);
    case 69: return fx_instance_preimage(p);
    case 62: return wrapper(HashedKind::header1(62), "qel-merkle-hash-symbolic-expression-v1", value_at(p + 1));
    case 24: case 85: return leaf(HashedKind::header1(h), enc);
    case 72: {
        const MerkleBytes child = merkle_hash_bytes(value_at(p + 6));
        Bytes b;
        put(b, std::string_view("qel-merkle-hash-annotation-v1"));
        put_type_bytes(b, 30, p + 1);
        put(b, child);
        return owned(HashedKind::header1(72), std::move(b));
    }
    case 25: case 26: case 27: case 28:
        return counted_sequence(HashedKind::header1(h), chain_tag(h), payload_values(p + 9, p + 9 + read_u64(p + 1)));
    case 42:
        if (p[1] == 16 || p[1] == 32 || p[1] == 33) return array_preimage(x);
        break;
    case 82:
        if (p[1] == 3) return dict_preimage(*x.narrow<Dict_>());
        break;
    case 89:
        if (p[1] == 1 || p[1] == 2) return entity_preimage(x, p, enc);
        if (p[1] == 3) panic("not implemented: merkle_hash is not yet implemented for this entity form: " + debug_form(x));
        break;
    case 74:
        if (p[1] == 1) return error_preimage(p);
        break;
    case 6:
        if (p[1] == 10 || p[1] == 11 || p[1] == 12) return leaf(HashedKind::header2(6, p[1]), enc);
        break;
    case 81:
        if (p[1] == 4 || p[1] == 10 || p[1] == 32 || p[1] == 48 || p[1] == 64) return leaf(HashedKind::header2(81, p[1]), enc);
        break;
    case 64:
        if (p[1] == 1) return leaf(HashedKind::header2(64, 1), enc);
        if (p[1] == 2) return derived_stream_preimage(p);
        break;
    case 65:
        if (p[1] == 1) return leaf(HashedKind::header2(65, 1), enc);
        break;
    case 75:
        if (p[1] >= 2 && p[1] <= 8) return leaf(HashedKind::header2(75, p[1]), enc);
        break;
    case 76:
        if (p[1] >= 1 && p[1] <= 4) return leaf(HashedKind::header2(76, p[1]), enc);
        break;
    case 77:
        if (p[1] == 1 || p[1] == 2) return leaf(HashedKind::header2(77, p[1]), enc);
        break;
    case 88:
        if (p[1] == 1) return leaf(HashedKind::header2(88, 1), enc);
        break;
    case 71:
        switch (p[1]) {
        case 7: return wrapper(HashedKind::header2(71, 7), "qel-merkle-hash-function-v1", value_at(p + 2));
        case 5: return wrapper(HashedKind::header2(71, 5), "qel-merkle-hash-lambda-v1", value_at(p + 2));
        case 6: return wrapper(HashedKind::header2(71, 6), "qel-merkle-hash-simple-qel-method-v1", value_at(p + 2));
        case 4: {
            if (p[2] != 62) panic("QelOpSymbolic must hold a SymbolicExpression");
            return wrapper(HashedKind::header2(71, 4), "qel-merkle-hash-qelop-symbolic-v1", value_at(p + 3));
        }
        default: break;
        }
        break;
    case 47:
        if (p[1] == 3) {
            if (!is_array_header(p + 2)) panic("PySlice must hold an Array");
            return wrapper(HashedKind::header2(47, 3), "qel-merkle-hash-py-slice-v1", value_at(p + 2));
        }
        break;
    case 111:
        if (p[1] == 1) {
            const std::uint8_t* q = p + 6;
            const std::uint8_t* info = q + size_at(q);
            const MerkleBytes qc = merkle_hash_bytes(value_at(q));
            const MerkleBytes ic = merkle_hash_bytes(value_at(info));
            Bytes b;
            put(b, std::string_view("qel-merkle-hash-query-v1"));
            put(b, qc);
            put(b, ic);
            return owned(HashedKind::header2(111, 1), std::move(b));
        }
        break;
    default: break;
    }
    if (is_type_value(x)) return type_preimage(x, p, enc);
    no_merkle_form(x);
}

}  // namespace

std::optional<MerklePreimage> merkle_preimage(const Any0_& x) {
    const ValueBytes enc = x.to_bytes();
    if (enc[0] == 87) return std::nullopt;
    Preimage pre = preimage_of(x, enc);
    const auto bytes = pre.bytes();
    return MerklePreimage{pre.kind, Bytes(bytes.begin(), bytes.end())};
}

MerkleBytes merkle_hash_bytes(const Any0_& x) {
    const ValueBytes enc = x.to_bytes();
    MerkleBytes out{};
    if (enc[0] == 87) {
        std::memcpy(out.data(), enc.data(), out.size());
        return out;
    }
    return finished(preimage_of(x, enc));
}

MerkleHash_ merkle_hash(const Any0_& x) {
    const ValueBytes enc = x.to_bytes();
    if (enc[0] == 87) return *x.as<MerkleHash_>();
    const MerkleBytes b = merkle_hash_bytes(x);
    HashedKind kind;
    std::memcpy(kind.descriptor.data(), b.data() + 1, 6);
    std::array<std::uint8_t, 32> digest;
    std::memcpy(digest.data(), b.data() + 7, 32);
    return MerkleHash_::new_(kind, digest);
}

}  // namespace qel::qel_functions::hashing
