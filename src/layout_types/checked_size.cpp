// Sizing a value whose bytes came from outside: every length field is checked against the bytes
// present before anything past it is read. Wrappers are walked with an explicit list of pending
// values instead of recursion, so hostile nesting cannot exhaust the stack.
#include <fmt/format.h>

#include <algorithm>

#include <deque>
#include <vector>

#include "layout_types/checked_slice.hpp"
#include "layout_types/header_codes.hpp"
#include "layout_types/layout_handle.hpp"
#include "layout_types/multi_index_table.hpp"
#include "layout_types/entity_table.hpp"
#include "layout_types/graph1.hpp"
#include "various/utf8.hpp"

namespace qel::layout_types {
namespace {

// The common widths are read whole: copying a few bytes into a wider variable and reading it
// back stalls the load on the narrower stores, once per value measured.
std::uint64_t read_le(const std::uint8_t* p, int width) noexcept {
    switch (width) {
    case 1: return p[0];
    case 2: { std::uint16_t v; std::memcpy(&v, p, 2); return v; }
    case 4: { std::uint32_t v; std::memcpy(&v, p, 4); return v; }
    case 8: { std::uint64_t v; std::memcpy(&v, p, 8); return v; }
    default: { std::uint64_t v = 0; std::memcpy(&v, p, width); return v; }
    }
}

}  // namespace

std::expected<std::size_t, std::string> checked_size_of_value(ValueBytes bytes) {
    const std::uint8_t* b = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t pos = 0;           // where the value being measured starts
    std::size_t pending = 0;       // values still to measure after the current one ends
    auto too_short = [&](std::string_view name, std::size_t needed) {
        return std::unexpected(fmt::format("{} requires at least {} bytes, received {}", name, needed, n - pos));
    };
    for (;;) {
        if (pos >= n) return std::unexpected(std::string("Qel value is empty"));
        std::uint8_t first = b[pos];
        std::uint8_t v = kVariantOfHeader1[first];
        if (v == 255) {
            if (first == kStoredElsewhere)
                return std::unexpected(std::string("StoredElsewhere cannot be decoded from serialized Qel bytes"));
            if (!is_family_byte(first))
                return std::unexpected(fmt::format("Unknown Qel value header byte: {}", first));
            if (pos + 1 >= n)
                return std::unexpected(
                    fmt::format("Unknown second Qel value header byte for first byte {}: None", first));
            v = variant_of_header2(first, b[pos + 1]);
            if (v == 255)
                return std::unexpected(fmt::format("Unknown second Qel value header byte for first byte {}: Some({})",
                                                   first, b[pos + 1]));
        }
        const LayoutInfo& l = kLayouts[v];
        const SizeRule& r = l.size;
        const std::size_t avail = n - pos;
        std::size_t size = 0;
        switch (r.kind) {
        case SizeKind::NotYetImplemented:
            return std::unexpected(std::string("not yet implemented"));
        case SizeKind::Fixed:
            size = r.base;
            break;
        case SizeKind::LengthField:
        case SizeKind::WholeSize: {
            std::size_t field_end = std::size_t(r.offset) + r.width;
            if (avail < field_end) return too_short(l.name, field_end);
            std::uint64_t field = read_le(b + pos + r.offset, r.width);
            if (r.kind == SizeKind::WholeSize) {
                if (field < field_end)
                    return std::unexpected(fmt::format("{} claims {} bytes, less than its own header", l.name, field));
                size = field;
            } else {
                if (__builtin_add_overflow(field, std::uint64_t(r.base), &size))
                    return std::unexpected(fmt::format("{} claimed size overflow", l.name));
            }
            break;
        }
        case SizeKind::Nested:
        case SizeKind::TwoNested:
            if (avail <= r.base) return too_short(l.name, std::size_t(r.base) + 1);
            pos += r.base;
            if (r.kind == SizeKind::TwoNested) ++pending;
            continue;  // measure the nested value; the wrapper ends where its last value ends
        }
        if (size > avail) return std::unexpected(fmt::format("{} claims {} bytes, received {}", l.name, size, avail));
        pos += size;
        if (pending == 0) return pos;
        --pending;
    }
}

}  // namespace qel::layout_types

namespace qel::layout_types {
namespace {

// What a place in a value may hold: any value, a type, or an array whose elements are types;
// inside entities: a local name (a string or an integer; nil too under the UID marker), a fields
// dict, or metadata (nil or a dict).
enum class Want : std::uint8_t { Any, Type, ArrayOfTypes, LocalName, LocalNameOrNil, Dict, Metadata };

struct Region {
    std::size_t begin;
    std::size_t end;
    bool is_sequence;    // a run of values (and, where `fillers`, filler blocks) filling [begin, end)
    bool fillers;
    Want want = Want::Any;  // of the value, or of each value of the run
    const std::uint8_t* base = nullptr;  // what the offsets count from: the input, or an element rebuilt aside
    bool pairs = false;  // a dict's pair region: each key is followed by its value, no filler between
};

using Work = std::vector<Region>;
using Fail = std::optional<std::string>;

// Array3: slots of the stride, each one element and the one filler block that pads it.
Fail check_array3(const std::uint8_t* b, const Region& r, Want elements, Work& work) {
    const std::size_t total = r.end - r.begin;
    if (total < 12) return fmt::format("Array3 claims {} bytes, less than its 12-byte header", total);
    const std::uint64_t stride = read_le_u32(b + r.begin + 8);
    if (stride == 0) {
        if (total != 12) return fmt::format("Array3 of stride 0 claims {} bytes instead of 12", total);
        return std::nullopt;
    }
    if ((total - 12) % stride != 0) return fmt::format("Array3 slots of {} bytes do not fill its {} bytes", stride, total - 12);
    for (std::size_t slot = r.begin + 12; slot < r.end; slot += stride) {
        auto size = checked_size_of_value({b + slot, static_cast<std::size_t>(stride)});
        if (!size) return fmt::format("Array3 slot at byte {}: {}", slot - r.begin, size.error());
        const std::uint64_t d = stride - *size;
        const std::uint8_t* f = b + slot + *size;
        const bool filler_ok = d == 0 || (d == 1 && f[0] == 1) || (d >= 2 && d <= 255 && f[0] == 2 && f[1] == d) ||
                               (d > 255 && f[0] == 3 && read_le_u64(f + 1) == d);
        if (!filler_ok) return fmt::format("Array3 slot at byte {} is not padded by one filler block", slot - r.begin);
        work.push_back({slot, slot + *size, false, false, elements, r.base});
    }
    return std::nullopt;
}

// Array4: every slot, with the shared header put back, one value of the declared header that
// ends inside the slot. Elements are rebuilt aside (`rebuilt`) to check what they hold; the
// bytes rebuilt are charged to `rebuild_budget`.
Fail check_array4(const std::uint8_t* b, const Region& r, Want elements, Work& work, std::deque<std::vector<std::uint8_t>>& rebuilt,
                  std::size_t& rebuild_budget) {
    const std::size_t total = r.end - r.begin;
    if (total < 14) return fmt::format("Array4 claims {} bytes, less than its 14-byte header", total);
    const std::uint64_t stride = read_le_u32(b + r.begin + 8);
    if (stride == 0) {
        if (total != 14) return fmt::format("Array4 of stride 0 claims {} bytes instead of 14", total);
        return std::nullopt;
    }
    if ((total - 14) % stride != 0) return fmt::format("Array4 slots of {} bytes do not fill its {} bytes", stride, total - 14);
    const std::uint8_t h0 = b[r.begin + 12], h1 = b[r.begin + 13];
    std::uint8_t v = 255;
    if (h0 == 0) {
        if (!is_family_byte(h1)) v = kVariantOfHeader1[h1];
    } else if (is_family_byte(h0)) {
        v = variant_of_header2(h0, h1);
    }
    if (v == 255) return fmt::format("Array4 shared element header {} {} names no layout", h0, h1);
    const std::size_t head = h0 == 0 ? 1 : 2;
    const SizeRule& rule = kLayouts[v].size;
    for (std::size_t slot = r.begin + 14; slot < r.end; slot += stride) {
        if (rule.kind == SizeKind::Fixed) {
            // Nothing nests in a value of fixed size: its size alone must fit the slot.
            if (rule.base > head + stride) return fmt::format("Array4 element at byte {} runs past its slot", slot - r.begin);
            continue;
        }
        if (rebuild_budget < head + stride) return std::string("Qel value is nested too deeply to check");
        rebuild_budget -= head + stride;
        std::vector<std::uint8_t>& e = rebuilt.emplace_back();
        if (h0 != 0) e.push_back(h0);
        e.push_back(h1);
        e.insert(e.end(), b + slot, b + slot + stride);
        auto size = checked_size_of_value(e);
        if (!size) return fmt::format("Array4 element at byte {}: {}", slot - r.begin, size.error());
        work.push_back({0, *size, false, false, elements, e.data()});
    }
    return std::nullopt;
}

// Array5: the embedded offsets array holds unsigned offsets of one width, and every offset
// starts a value that ends inside the data region. Offsets may come in any order and the data
// region may have gaps. Elements may overlap, so the bytes checked are charged to
// `check_budget`: many offsets into one long value would otherwise be checked over and over.
Fail check_array5(const std::uint8_t* b, const Region& r, Want elements, Work& work, std::size_t& check_budget) {
    const std::size_t total = r.end - r.begin;
    if (total < 28) return fmt::format("Array5 claims {} bytes, less than its 28-byte minimum", total);
    const std::uint8_t* p = b + r.begin;
    if (p[14] != 42 || p[15] != 32) return std::string("Array5 offsets are not an Array4");
    const std::uint64_t a = read_le_u48(p + 16);
    const std::uint64_t data = read_le_u48(p + 8);
    if (a < 14 || a > total - 14) return fmt::format("Array5 offsets array of {} bytes does not fit the value", a);
    if (data < 14 + a || data > total) return fmt::format("Array5 data offset {} lies outside the value", data);
    const std::uint64_t stride = read_le_u32(p + 22);
    if (stride == 0) {
        if (a != 14) return fmt::format("Array5 offsets array of stride 0 claims {} bytes instead of 14", a);
        return std::nullopt;
    }
    if ((a - 14) % stride != 0) return std::string("Array5 offsets do not fill the offsets array");
    std::size_t width = 0;
    if (p[26] == 0 && p[27] == 79) width = 1;
    else if (p[26] == 0 && p[27] == 13) width = 4;
    else if (p[26] == 0 && p[27] == 14) width = 8;
    if (width == 0 || stride < width) return std::string("Array5 offsets must be UInt8, UInt32 or UInt64 values");
    const std::size_t data_size = total - data;
    for (std::uint64_t slot = 28; slot < 14 + a; slot += stride) {
        std::uint64_t offset = 0;
        std::memcpy(&offset, p + slot, width);
        if (offset >= data_size) return fmt::format("Array5 offset {} lies outside its data region", offset);
        const std::size_t at = r.begin + data + offset;
        auto size = checked_size_of_value({b + at, data_size - offset});
        if (!size) return fmt::format("Array5 element at offset {}: {}", offset, size.error());
        if (check_budget < *size) return std::string("Qel value is nested too deeply to check");
        check_budget -= *size;
        work.push_back({at, at + *size, false, false, elements, r.base});
    }
    return std::nullopt;
}

// Dict3: 1 to 30 hash bits, slots of 1 to 8 bytes, the lookup list inside the value, and every
// slot empty (all FF), a tombstone (FE, then FF) or the offset of a pair's key in the pair
// region; the pairs themselves are then checked as a dict's. Lookups trust all of this.
Fail check_dict3(const std::uint8_t* b, const Region& r, Want elements, Work& work) {
    const std::size_t total = r.end - r.begin;
    if (total < 18) return fmt::format("Dict3 claims {} bytes, less than its 18-byte header", total);
    const std::uint8_t* p = b + r.begin;
    const std::uint8_t bits = p[16], width = p[17];
    if (bits < 1 || bits > 30) return fmt::format("Dict3 has {} hash bits, not 1 to 30", bits);
    if (width < 1 || width > 8) return fmt::format("Dict3 slots are {} bytes wide, not 1 to 8", width);
    const std::uint64_t list = std::uint64_t{width} << bits;
    if (list > total - 18) return fmt::format("Dict3 lookup list of {} bytes runs past its size of {} bytes", list, total);
    const std::size_t data = 18 + list;
    const std::size_t data_len = total - data;
    // Where the pairs start, walking the region as the readers do (filler blocks skipped).
    std::vector<std::uint64_t> keys;
    for (std::size_t pos = 0; pos < data_len;) {
        const std::uint8_t* at = p + data + pos;
        const std::uint8_t code = at[0];
        if (code >= 1 && code <= 3) {
            std::uint64_t len = 1;
            if (code == 2) len = data_len - pos >= 2 ? at[1] : 0;
            if (code == 3) len = data_len - pos >= 9 ? read_le_u64(at + 1) : 0;
            if ((code == 2 && len < 2) || (code == 3 && len < 9) || len > data_len - pos)
                return std::string("Dict3 has a bad filler block among its pairs");
            pos += len;
            continue;
        }
        auto key = checked_size_of_value({at, data_len - pos});
        if (!key) return "Dict3 key: " + key.error();
        if (*key >= data_len - pos) return std::string("a dict key is not followed by its value");
        auto value = checked_size_of_value({at + *key, data_len - pos - *key});
        if (!value) return "Dict3 value: " + value.error();
        keys.push_back(pos);
        pos += *key + *value;
    }
    const std::uint64_t slots = std::uint64_t{1} << bits;
    for (std::uint64_t i = 0; i < slots; ++i) {
        const std::uint8_t* slot = p + 18 + i * width;
        bool rest_ff = true;
        for (std::uint8_t j = 1; j < width; ++j) rest_ff = rest_ff && slot[j] == 0xFF;
        if (rest_ff && (slot[0] == 0xFF || slot[0] == 0xFE)) continue;
        std::uint64_t offset = 0;
        std::memcpy(&offset, slot, width);
        if (!std::binary_search(keys.begin(), keys.end(), offset))
            return fmt::format("Dict3 slot {} holds {}, which is no pair's offset", i, offset);
    }
    work.push_back({r.begin + data, r.end, true, true, elements, r.base, true});
    return std::nullopt;
}

bool is_contiguous_container(Any0Variant v) {
    switch (v) {
    case Any0Variant::Array1: case Any0Variant::Array2: case Any0Variant::Dict1: case Any0Variant::Dict2:
    case Any0Variant::Set1: case Any0Variant::Set2:
    // Pipelines: a run of whole values after the header and length, read like an array's.
    case Any0Variant::QelOpChain: case Any0Variant::CollectingOp: case Any0Variant::LazyValue:
    case Any0Variant::StreamDerived:
        return true;
    default:
        return false;
    }
}

std::uint8_t variant_at(const std::uint8_t* p) {
    std::uint8_t v = kVariantOfHeader1[p[0]];
    return v != 255 ? v : variant_of_header2(p[0], p[1]);
}

bool is_type_layout(Any0Variant v) {
    for (const NamedUnion& u : kNamedUnions) {
        if (u.attribute != "Type") continue;
        return std::find(u.members, u.members + u.count, v) != u.members + u.count;
    }
    return false;
}

bool is_dict_layout(Any0Variant v) { return v == Any0Variant::Dict1 || v == Any0Variant::Dict2; }

// What the readers of entities trust of the values inside them.
Fail entity_want_refusal(Want want, Any0Variant v) {
    const std::string_view name = kLayouts[static_cast<std::size_t>(v)].name;
    const bool text_or_int = v == Any0Variant::StringShort || v == Any0Variant::StringMedium ||
                             v == Any0Variant::StringLong ||
                             kKindOfVariant[static_cast<std::size_t>(v)] == Any1Variant::Int;
    switch (want) {
    case Want::LocalName:
        if (!text_or_int) return fmt::format("a local name must be a String or an Int, not {}", name);
        break;
    case Want::LocalNameOrNil:
        if (!text_or_int && v != Any0Variant::Nil) return fmt::format("a local name must be a String, an Int or Nil, not {}", name);
        break;
    case Want::Dict:
        if (!is_dict_layout(v)) return fmt::format("entity and error fields must be a Dict1 or a Dict2, not {}", name);
        break;
    case Want::Metadata:
        if (!is_dict_layout(v) && v != Any0Variant::Nil) return fmt::format("entity metadata must be Nil, a Dict1 or a Dict2, not {}", name);
        break;
    default:
        break;
    }
    return std::nullopt;
}

// The values inside the entity forms and their plus and minus wrappers, each marked with what
// its readers expect of it; a wrapper must wrap the form its header names. False when the
// layout is none of these.
bool check_entity(const std::uint8_t* b, const Region& r, Any0Variant v, Work& work, Fail& refused) {
    using V = Any0Variant;
    const std::uint8_t* p = b + r.begin;
    // The run of values from `at` to the end: each with its want, exactly filling the value.
    auto values = [&](std::size_t at, std::initializer_list<Want> wants) {
        std::size_t pos = r.begin + at;
        for (Want w : wants) {
            if (pos >= r.end) return void(refused = fmt::format("{} ends before its values", kLayouts[static_cast<std::size_t>(v)].name));
            auto size = checked_size_of_value({b + pos, r.end - pos});
            if (!size) return void(refused = size.error());
            work.push_back({pos, pos + *size, false, false, w, b});
            pos += *size;
        }
        if (pos != r.end) refused = fmt::format("{} has bytes after its values", kLayouts[static_cast<std::size_t>(v)].name);
    };
    auto local_name = [&](std::size_t marker) { return p[marker] == 0 ? Want::LocalName : Want::LocalNameOrNil; };
    auto wraps = [&](std::uint8_t header) {
        if (p[2] != header) refused = fmt::format("{} does not wrap the value its header names", kLayouts[static_cast<std::size_t>(v)].name);
        return !refused;
    };
    switch (v) {
    case V::EntityLocalName: values(7, {local_name(6)}); return true;
    case V::EntityLocalNameFields: values(7, {local_name(6), Want::Dict}); return true;
    case V::EntityUnidentifiedFields: values(6, {Want::Dict}); return true;
    case V::EntityUidFields: values(16, {Want::Dict}); return true;
    // Error values read their fields as a dict, like the entity forms above.
    case V::ErrorWithoutUID: values(7, {Want::Dict}); return true;
    case V::ErrorWithUID: values(17, {Want::Dict}); return true;
    case V::EntitySnapshotFields:
    case V::EntitySnapshotPartialFields: values(35, {Want::Metadata, Want::Dict}); return true;
    case V::EntityHashedPartialFields: values(45, {Want::Metadata, Want::Dict}); return true;
    case V::MinusEntityType: wraps(30); return true;
    case V::PlusEntityUidInstance:
    case V::MinusEntityUidInstance: wraps(33); return true;
    case V::PlusEntityUidInstanceFields:
        if (wraps(45)) values(18, {Want::Dict});
        return true;
    case V::PlusEntityLocalNameInstance:
    case V::MinusEntityLocalNameInstance:
        if (wraps(32)) values(9, {local_name(8)});
        return true;
    case V::PlusEntityLocalNameInstanceFields:
        if (wraps(46)) values(9, {local_name(8), Want::Dict});
        return true;
    default: return false;
    }
}

// The readers of each layout trust more than its sizes: a Bool's byte, a text's UTF-8, a
// decimal's coefficient layout, a layout type object's header code, what a type algebra value
// combines, a wrapper's content being one value. These are checked here, once, for bytes from
// outside. The refusal text, or none; `nested` is set to the region still to look into.
std::optional<std::string> check_content(const std::uint8_t* b, const Region& r, Any0Variant v,
                                         std::optional<Region>& nested) {
    const LayoutInfo& l = kLayouts[static_cast<std::size_t>(v)];
    const std::uint8_t* p = b + r.begin;
    const std::size_t n = r.end - r.begin;
    if (r.want == Want::Type && !is_type_layout(v)) return fmt::format("{} is not a type", l.name);
    if (auto refused = entity_want_refusal(r.want, v)) return refused;
    if (r.want == Want::ArrayOfTypes && v != Any0Variant::Array1 && v != Any0Variant::Array2 &&
        v != Any0Variant::Array3)
        return fmt::format("the members must be an array of types, not {}", l.name);
    switch (v) {
    case Any0Variant::Bool:
        if (p[1] > 1) return fmt::format("Bool payload byte must be 0 or 1, received {}", p[1]);
        break;
    case Any0Variant::StringShort: case Any0Variant::StringMedium: case Any0Variant::StringLong: {
        const std::size_t head = v == Any0Variant::StringShort ? 2 : v == Any0Variant::StringMedium ? 3 : 9;
        if (!various::is_valid_utf8({reinterpret_cast<const char*>(p) + head, n - head}))
            return fmt::format("{} text is not valid UTF-8", l.name);
        break;
    }
    case Any0Variant::Decimal: {
        const std::uint8_t h = p[2];
        if (h != 9 && h != 79 && h != 10 && h != 13 && h != 11 && h != 14 && h != 12)
            return std::string("Decimal coefficient must be an integer value");
        break;
    }
    case Any0Variant::LayoutTypeHeader1Byte:
        if (!header_code_try_from(p[2])) return fmt::format("LayoutTypeHeader1Byte names an unknown header code: {}", p[2]);
        break;
    case Any0Variant::LayoutTypeHeader2Byte:
        if (!header_code2_try_from(p[2], p[3])) return fmt::format("LayoutTypeHeader2Byte names an unknown header code: [{}, {}]", p[2], p[3]);
        break;
    case Any0Variant::UnionType: case Any0Variant::IntersectionType:
        nested = Region{r.begin + 1, r.end, false, false, Want::ArrayOfTypes};
        break;
    case Any0Variant::ComplementType: case Any0Variant::EmbeddedList:
        nested = Region{r.begin + 2, r.end, false, false, Want::Type};
        break;
    case Any0Variant::PySlice:
        // The bounds themselves are walked as any nested value.
        if (auto refused = slice_bounds_refusal({p + 2, n - 2})) return refused;
        break;
    case Any0Variant::Value: {
        // The content is exactly one value: nothing less (an empty content would be read past)
        // and nothing after it.
        auto inner = checked_size_of_value({p + 8, n - 8});
        if (!inner) return "Value content: " + inner.error();
        if (*inner != n - 8) return std::string("Value content is not exactly one value");
        nested = Region{r.begin + 8, r.end, false, false};
        break;
    }
    case Any0Variant::Query: {
        // Readers take the type information (nil or an array) and then the query value: exactly
        // these two values fill the query.
        auto info = checked_size_of_value({p + 6, n - 6});
        if (!info) return "Query type_info: " + info.error();
        const auto info_layout = static_cast<Any0Variant>(variant_at(p + 6));
        const bool array = info_layout == Any0Variant::Array1 || info_layout == Any0Variant::Array2 ||
                           info_layout == Any0Variant::Array3 || info_layout == Any0Variant::Array4 ||
                           info_layout == Any0Variant::Array5;
        if (info_layout != Any0Variant::Nil && !array)
            return std::string("Query type_info must be Nil or an Array");
        if (*info >= n - 6) return std::string("Query holds no query value");
        auto value = checked_size_of_value({p + 6 + *info, n - 6 - *info});
        if (!value) return "Query value: " + value.error();
        if (6 + *info + *value != n) return std::string("Query size does not match its type information and value");
        nested = Region{r.begin + 6, r.end, true, false};
        break;
    }
    case Any0Variant::AnnotatedType: {
        // Readers take the inner type at 10 and the annotation right after it: exactly these two.
        if (n < 10) return std::string("AnnotatedType claims less than its 10-byte header");
        auto inner = checked_size_of_value({p + 10, n - 10});
        if (!inner) return "AnnotatedType inner type: " + inner.error();
        if (!is_type_layout(static_cast<Any0Variant>(variant_at(p + 10))))
            return std::string("AnnotatedType inner value is not a type");
        if (*inner >= n - 10) return std::string("AnnotatedType holds no annotation");
        if (p[10 + *inner] != static_cast<std::uint8_t>(HeaderCode::Annotation))
            return std::string("AnnotatedType annotation slot holds no Annotation");
        auto annotation = checked_size_of_value({p + 10 + *inner, n - 10 - *inner});
        if (!annotation) return "AnnotatedType annotation: " + annotation.error();
        if (10 + *inner + *annotation != n) return std::string("AnnotatedType size does not match its type and annotation");
        nested = Region{r.begin + 10, r.end, true, false};
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// Layouts whose readers trust more than the size: their content is looked into above.
bool has_content_rules(Any0Variant v) {
    using V = Any0Variant;
    switch (v) {
    case V::Bool: case V::StringShort: case V::StringMedium: case V::StringLong: case V::Decimal:
    case V::LayoutTypeHeader1Byte: case V::LayoutTypeHeader2Byte: case V::UnionType: case V::IntersectionType:
    case V::ComplementType: case V::Value: case V::Query: case V::Array3: case V::Array4: case V::Array5:
    case V::EmbeddedList: case V::PySlice: case V::MultiIndexTable: case V::EntityTable: case V::EntityStore: case V::Graph1:
    case V::AnnotatedType:
        return true;
    default: {
        if (is_contiguous_container(v)) return true;
        // The entity and error forms: asked of `check_entity` itself, on a blank value, so that a
        // form it learns to look into is never passed over.
        static constexpr std::uint8_t blank[64] = {};
        Work ignored;
        Fail refused;
        return check_entity(blank, Region{0, sizeof blank, false, false, Want::Any, blank}, v, ignored, refused);
    }
    }
}

// Per one-byte header code: the size of a value of that code that holds nothing to look into
// (numbers, nil, times...), else 0. Runs of such values are passed over without a work entry each.
// Per one-byte header code: true when a value of that code holds nothing to look into, whatever
// its size rule (bytes, for instance).
const std::array<bool, 256>& leaf_codes() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (std::size_t code = 0; code < 256; ++code) {
            const std::uint8_t v = kVariantOfHeader1[code];
            if (v == 255) continue;
            const SizeKind k = kLayouts[v].size.kind;
            t[code] = (k == SizeKind::Fixed || k == SizeKind::LengthField || k == SizeKind::WholeSize) &&
                      !has_content_rules(static_cast<Any0Variant>(v));
        }
        return t;
    }();
    return table;
}

// Per one-byte header code of an array, dict or set laid out member after member: the bytes
// before its members (the code and the length field), else 0.
const std::array<std::uint8_t, 256>& container_heads() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (std::size_t code = 0; code < 256; ++code) {
            const std::uint8_t v = kVariantOfHeader1[code];
            if (v == 255 || !is_contiguous_container(static_cast<Any0Variant>(v))) continue;
            const SizeRule& rule = kLayouts[v].size;
            t[code] = static_cast<std::uint8_t>(rule.offset + rule.width);
        }
        return t;
    }();
    return table;
}

const std::array<std::uint8_t, 256>& plain_fixed_sizes() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (std::size_t code = 0; code < 256; ++code) {
            const std::uint8_t v = kVariantOfHeader1[code];
            if (v == 255) continue;
            const SizeRule& rule = kLayouts[v].size;
            if (rule.kind == SizeKind::Fixed && !has_content_rules(static_cast<Any0Variant>(v))) t[code] = rule.base;
        }
        return t;
    }();
    return table;
}

// The walk below. With `quick`, values without nested content are checked where they stand in
// their run instead of each through a work entry; every check is still made and the work budget
// charged alike, so the quick walk accepts exactly what the plain one accepts. Its refusal texts
// may differ in which fault is named first, so a refusal is always taken from the plain walk.
std::expected<std::size_t, std::string> nested_sizes(ValueBytes bytes, bool quick) {
    auto outer = checked_size_of_value(bytes);
    if (!outer) return outer;
    const std::uint8_t* input = bytes.data();
    std::deque<std::vector<std::uint8_t>> rebuilt;
    // Bytes looked at more than once (Array4 elements rebuilt aside, overlapping Array5 elements).
    std::size_t rebuild_budget = 64 * bytes.size() + 1024;
    // Each value is looked at once with its size already known; hostile inputs can only make the
    // local-name wrappers' first values be measured again, so the work is bounded as well.
    std::size_t budget = 64 * bytes.size() + 1024;
    std::vector<Region> work = {{0, *outer, false, false, Want::Any, input}};
    const std::array<std::uint8_t, 256>& plain_size = plain_fixed_sizes();
    const std::array<bool, 256>& is_leaf = leaf_codes();
    const std::array<std::uint8_t, 256>& container_head = container_heads();
    constexpr auto kBoolCode = static_cast<std::uint8_t>(HeaderCode::Bool);
    constexpr auto kDict1Code = static_cast<std::uint8_t>(HeaderCode::Dict1);
    constexpr auto kDict2Code = static_cast<std::uint8_t>(HeaderCode::Dict2);
    constexpr auto kStringShortCode = static_cast<std::uint8_t>(HeaderCode::StringShort);
    constexpr std::size_t kRefused = SIZE_MAX;
    // The size of the value at `pos` when it is one that holds nothing to look into and whose one
    // check (a short text's UTF-8, a Bool's byte) is made here; 0 for any other value;
    // kRefused when that check fails.
    auto plain_member = [&](const std::uint8_t* b, std::size_t pos, std::size_t left) -> std::size_t {
        const std::uint8_t code = b[pos];
        std::size_t plain = plain_size[code];
        if (plain == 0 && code == kStringShortCode && left >= 2) {
            plain = 2 + std::size_t(b[pos + 1]);
            if (plain <= left && !various::is_valid_utf8_short({reinterpret_cast<const char*>(b) + pos + 2, plain - 2}))
                return kRefused;
        }
        if (plain == 0 && code == kBoolCode && left >= 2) {
            if (b[pos + 1] > 1) return kRefused;
            plain = 2;
        }
        return plain <= left ? plain : 0;
    };
    // Passes over the plain values from `pos` on, charging each to the budget; where they end, or
    // kRefused. More of one fixed-size code go four at a time (an even number: a dict's key-value
    // order is unchanged): their header reads do not wait on one another, as reading one value
    // to find the next does.
    auto pass_plain = [&](const std::uint8_t* b, std::size_t pos, std::size_t end, bool pairs,
                          bool& awaiting_value) -> std::size_t {
        while (pos < end) {
            const std::size_t plain = plain_member(b, pos, end - pos);
            if (plain == kRefused || (plain != 0 && budget == 0)) return kRefused;
            if (plain == 0) return pos;
            --budget;
            const std::uint8_t code = b[pos];
            pos += plain;
            if (pairs) awaiting_value = !awaiting_value;
            if (plain_size[code] == 0) continue;
            while (end - pos >= 4 * plain && budget >= 4 && b[pos] == code && b[pos + plain] == code &&
                   b[pos + 2 * plain] == code && b[pos + 3 * plain] == code) {
                pos += 4 * plain;
                budget -= 4;
            }
        }
        return pos;
    };
    while (!work.empty()) {
        Region r = work.back();
        work.pop_back();
        if (budget-- == 0) return std::unexpected(std::string("Qel value is nested too deeply to check"));
        const std::uint8_t* b = r.base;
        if (r.is_sequence) {
            std::size_t pos = r.begin;
            bool awaiting_value = false;
            while (pos < r.end) {
                const std::uint8_t code = b[pos];
                if (r.fillers && code >= 1 && code <= 3) {
                    if (awaiting_value) return std::unexpected(std::string("a dict key is not followed by its value"));
                    std::uint64_t len = 1;
                    if (code == 2) {
                        if (r.end - pos < 2) return std::unexpected(std::string("space block exceeds array boundary"));
                        len = b[pos + 1];
                        if (len < 2) return std::unexpected(fmt::format("invalid SpaceU8 block size: {}", len));
                    } else if (code == 3) {
                        if (r.end - pos < 9) return std::unexpected(std::string("space block exceeds array boundary"));
                        std::memcpy(&len, b + pos + 1, 8);
                        if (len < 9) return std::unexpected(fmt::format("invalid SpaceU64 block size: {}", len));
                    }
                    if (len > r.end - pos) return std::unexpected(std::string("space block exceeds array boundary"));
                    pos += len;
                    continue;
                }
                if (quick && r.want == Want::Any) {
                    const std::size_t stop = pass_plain(b, pos, r.end, r.pairs, awaiting_value);
                    if (stop == kRefused) return std::unexpected(std::string());
                    if (stop != pos) {
                        pos = stop;
                        continue;
                    }
                }
                if (quick && r.want == Want::Any && container_head[code] != 0) {
                    // A nested array or dict: straight to the run of its members, which is all
                    // the plain walk would push when it came to look inside it. Its size is read
                    // here when its length field fits; any fault is left to the plain walk.
                    const SizeRule& rule = kLayouts[kVariantOfHeader1[code]].size;
                    const std::size_t left = r.end - pos, head = container_head[code];
                    std::uint64_t size = 0;
                    if (rule.kind != SizeKind::LengthField || left < head ||
                        __builtin_add_overflow(read_le(b + pos + rule.offset, rule.width), std::uint64_t(rule.base), &size) ||
                        size > left || size < head)
                        return std::unexpected(std::string());
                    if (budget-- == 0) return std::unexpected(std::string());
                    const bool is_dict = code == kDict1Code || code == kDict2Code;
                    // Its members, when all plain, are passed over here, as the run they form
                    // would be once taken from the work list (charged for it too).
                    if (budget == 0) return std::unexpected(std::string());
                    --budget;
                    bool inner_awaiting = false;
                    const std::size_t stop = pass_plain(b, pos + head, pos + size, is_dict, inner_awaiting);
                    if (stop == kRefused || (stop == pos + size && inner_awaiting)) return std::unexpected(std::string());
                    if (stop == pos + size) {
                        pos += size;
                        if (r.pairs) awaiting_value = !awaiting_value;
                        continue;
                    }
                    const Region members{pos + head, pos + size, true, true, Want::Any, b, is_dict};
                    if (!r.pairs && pos + size < r.end) {
                        // The rest of an array's run waits until this member is done: the list of
                        // work then grows with the depth, not with the nested values of a long run.
                        Region rest = r;
                        rest.begin = pos + size;
                        work.push_back(rest);
                        work.push_back(members);
                        break;
                    }
                    work.push_back(members);
                    pos += size;
                    if (r.pairs) awaiting_value = !awaiting_value;
                    continue;
                }
                auto size = checked_size_of_value({b + pos, r.end - pos});
                if (!size) return size;
                if (quick && r.want == Want::Any && is_leaf[code]) {
                    // Sized by a length field and holding nothing to look into: done.
                    if (budget-- == 0) return std::unexpected(std::string());
                    pos += *size;
                    if (r.pairs) awaiting_value = !awaiting_value;
                    continue;
                }
                work.push_back({pos, pos + *size, false, false, r.want, b});
                pos += *size;
                if (r.pairs) awaiting_value = !awaiting_value;
            }
            if (awaiting_value) return std::unexpected(std::string("a dict key is not followed by its value"));
            continue;
        }
        // One value of known size at [begin, end): look inside it.
        const std::uint8_t v = variant_at(b + r.begin);
        const LayoutInfo& l = kLayouts[v];
        const SizeRule& rule = l.size;
        const auto variant = static_cast<Any0Variant>(v);
        std::optional<Region> nested;
        if (auto refused = check_content(b, r, variant, nested)) return std::unexpected(std::move(*refused));
        const Want elements = r.want == Want::ArrayOfTypes ? Want::Type : Want::Any;
        Fail refused;
        if (nested) {
            nested->base = b;
            work.push_back(*nested);
        } else if (is_contiguous_container(variant)) {
            const std::size_t head = std::size_t(rule.offset) + rule.width;  // code and length field
            const bool is_dict = variant == Any0Variant::Dict1 || variant == Any0Variant::Dict2;
            work.push_back({r.begin + head, r.end, true, true, elements, b, is_dict});
        } else if (variant == Any0Variant::Array3) {
            refused = check_array3(b, r, elements, work);
        } else if (variant == Any0Variant::Array4) {
            refused = check_array4(b, r, elements, work, rebuilt, rebuild_budget);
        } else if (variant == Any0Variant::Array5) {
            refused = check_array5(b, r, elements, work, rebuild_budget);
        } else if (variant == Any0Variant::Dict3) {
            refused = check_dict3(b, r, elements, work);
        } else if (variant == Any0Variant::MultiIndexTable) {
            // Its directory, column names and rows are values its readers trust; the index
            // blocks between them are checked by the lookups themselves.
            auto parts = mit_parts({b + r.begin, r.end - r.begin});
            if (!parts) return std::unexpected(std::move(parts.error()));
            work.push_back({r.begin + 12, r.begin + parts->directory_end, false, false, Want::Any, b});
            work.push_back({r.begin + parts->directory_end, r.begin + parts->columns_end, false, false, Want::Any, b});
            work.push_back({r.begin + parts->rows_begin, r.end, false, false, Want::Any, b});
        } else if (variant == Any0Variant::EntityTable) {
            // Directory, schema, next local id, sections and rows: each a value its readers trust.
            auto parts = entity_table::entity_table_parts({b + r.begin, r.end - r.begin});
            if (!parts) return std::unexpected(std::move(parts.error()));
            for (const auto& [begin, end] : *parts) work.push_back({r.begin + begin, r.begin + end, false, false, Want::Any, b});
        } else if (variant == Any0Variant::Graph1) {
            // The blocks, their links and their edge lists are walked by the graph's readers; the
            // value blocks are values like any other.
            auto parts = graph1_parts({b + r.begin, r.end - r.begin});
            if (!parts) return std::unexpected(std::move(parts.error()));
            for (const auto& [begin, end] : *parts) work.push_back({r.begin + begin, r.begin + end, false, false, Want::Any, b});
        } else if (variant == Any0Variant::EntityStore) {
            if (r.end - r.begin < 10) return std::unexpected(std::string("entity store has no tables dict"));
            // The store's own size field says nothing of what follows its header: the tables
            // value is measured like any list member before anything looks inside it.
            auto tables = checked_size_of_value({b + r.begin + 8, r.end - r.begin - 8});
            if (!tables) return tables;
            if (*tables != r.end - r.begin - 8)
                return std::unexpected(std::string("entity store's tables dict does not fill the store"));
            work.push_back({r.begin + 8, r.end, false, false, Want::Any, b});
        } else if (check_entity(b, r, variant, work, refused)) {
        } else if (rule.kind == SizeKind::Nested) {
            work.push_back({r.begin + rule.base, r.end, false, false, Want::Any, b});
        } else if (rule.kind == SizeKind::TwoNested) {
            work.push_back({r.begin + rule.base, r.end, true, false, Want::Any, b});
        }
        if (refused) return std::unexpected(std::move(*refused));
    }
    return outer;
}

}  // namespace

bool checked_by_size_alone(Any0Variant v) { return !has_content_rules(v); }

std::expected<std::size_t, std::string> checked_nested_sizes_plain(ValueBytes bytes) { return nested_sizes(bytes, false); }

std::expected<std::size_t, std::string> checked_nested_sizes(ValueBytes bytes) {
    if (auto quick = nested_sizes(bytes, true)) return quick;
    return nested_sizes(bytes, false);
}

}  // namespace qel::layout_types
