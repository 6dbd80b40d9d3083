// Content hashes (header 86) and Merkle hashes (header 87): the 39-byte values that name another
// value by its digest and say what kind of value was hashed.
#include <cstring>
#include <string>

#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/error_text_forms.hpp"
#include "layout_types/header_codes.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;

const std::uint8_t* write_hash_value(std::uint8_t header, const HashedKind& kind, const Hash32& hash) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(kind.descriptor));
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(hash));
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

struct KindName {
    std::string_view name;
    bool with_hash_keyword = false;
};

// The kind name of a descriptor from the fixed tables; none outside them.
std::optional<KindName> table_kind_name(const std::uint8_t* d) {
    switch (d[0]) {
    case 4:
        switch (d[1]) {
        case 1: return KindName{"String", true};
        case 2: return KindName{"Bytes"};
        case 3: return KindName{"Array", true};
        case 4: return KindName{"Set", true};
        case 5: return KindName{"Dict"};
        case 6: return KindName{"Graph"};
        case 9: return KindName{"LayoutType"};
        case 10: return KindName{"Nil"};
        case 11: return KindName{"Bool"};
        case 12: return KindName{"Int"};
        case 13: return KindName{"Float"};
        default: return std::nullopt;
        }
    case 5:
        switch (d[1]) {
        case 28: return KindName{"LazyValue"};
        case 48: return KindName{"UnionType"};
        case 49: return KindName{"IntersectionType"};
        case 62: return KindName{"SymbolicExpression"};
        case 67: return KindName{"Time"};
        case 68: return KindName{"Date"};
        case 80: return KindName{"CivilTime"};
        default: return std::nullopt;
        }
    case 6: {
        static constexpr struct { std::uint8_t f, s; std::string_view name; } kTwo[] = {
            {75, 2, "JpgImage"}, {75, 3, "PngImage"}, {75, 4, "WebpImage"}, {75, 5, "GifImage"},
            {75, 6, "SvgImage"}, {75, 7, "ExcalidrawImage"}, {75, 8, "MermaidDiagram"},
            {76, 1, "WavSound"}, {76, 2, "Mp3Sound"}, {76, 3, "FlacSound"}, {76, 4, "M4aSound"},
            {77, 1, "MpegVideo"}, {77, 2, "AviVideo"}, {88, 1, "PDF"},
        };
        for (const auto& row : kTwo)
            if (row.f == d[1] && row.s == d[2]) return KindName{row.name, row.name == "SvgImage"};
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Kinds 1 to 3 name the hashed value by its entity, effect or error type: the type's own text,
// which for an entity type without a name is its hexadecimal form; effect and error types
// without a name stop printing as the error type's text does.
std::optional<std::string> typed_kind_name(const std::uint8_t* d) {
    switch (d[0]) {
    case 1: return entity_type_text(d + 1);
    case 2: return "FX." + error_type_text(d + 1).substr(6);
    case 3: return error_type_text(d + 1);
    default: return std::nullopt;
    }
}

std::string hash_text_form(std::string_view kind, bool with_hash_keyword, std::string_view hash_text) {
    std::string out(kind);
    out += with_hash_keyword ? "(hash='" : "('";
    out += hash_text;
    out += "')";
    return out;
}

Hash32 hash_bytes(const std::uint8_t* p) {
    Hash32 h;
    std::memcpy(h.data(), p + 7, 32);
    return h;
}

}  // namespace

QelValueHash_ QelValueHash_::new_(const HashedKind& kind, const std::array<std::uint8_t, 32>& hash) {
    return at(write_hash_value(86, kind, hash));
}

MerkleHash_ MerkleHash_::new_(const HashedKind& kind, const std::array<std::uint8_t, 32>& hash) {
    return at(write_hash_value(87, kind, hash));
}

std::string QelValueHash_::pretty_print() const {
    const std::uint8_t* p = ptr();
    if (auto typed = typed_kind_name(p + 1)) return hash_text_form(*typed, false, value_hash_to_string(hash_bytes(p)));
    auto name = table_kind_name(p + 1);
    if (!name) qel::panic("not implemented: This type is not supported in QelValueHash_ pretty_print");
    return hash_text_form(name->name, name->with_hash_keyword, value_hash_to_string(hash_bytes(p)));
}

std::string MerkleHash_::pretty_print() const {
    const std::uint8_t* p = ptr();
    const std::uint8_t* d = p + 1;
    auto name = table_kind_name(d);
    std::string text = merkle_hash_to_string(hash_bytes(p));
    if (auto typed = typed_kind_name(d)) return hash_text_form(*typed, false, text);
    if (name) return hash_text_form(name->name, name->with_hash_keyword, text);
    if (d[0] == 5) return hash_text_form(header_code1_to_type_name(d[1]), false, text);
    if (d[0] == 6) return hash_text_form(header_code2_to_type_name(d[1], d[2]), false, text);
    qel::panic("not implemented: This type is not supported in MerkleHash_ pretty_print");
}

}  // namespace qel::layout_types
