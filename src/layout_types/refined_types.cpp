// Refined type values: container, tuple, option and result types, the one-of type, the refined
// entity, error and effect types and the field-typed dict type; their writers and text forms.
#include <cstring>
#include <string>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/error_text_forms.hpp"
#include "layout_types/field_descriptors.hpp"
#include "layout_types/fx_text_forms.hpp"
#include "layout_types/text_forms.hpp"
#include "various/memory/writable.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

namespace {

// A two-byte header followed by one encoding copied unchanged, as one new value on the shelf.
const std::uint8_t* write_wrapped(HeaderCode2 header, ValueBytes payload) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, payload);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

// The refined types with fields: the fixed bytes (header, token, flags), then the descriptors.
template <std::size_t N>
const std::uint8_t* write_with_fields(const std::array<std::uint8_t, N>& fixed, const std::vector<FieldType>& fields) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, ValueBytes(fixed.data(), N));
    write_field_descriptors(bc, fields);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

std::string text_at(const std::uint8_t* p) { return qel_value_from_pointer_no_copy(p).repr(); }

// The element type's lines, the last one moved two spaces left so that the closing bracket
// lines up with the line that opened it. A carriage return before a line feed is part of the
// break; a final break opens no empty line.
std::string outdent_last_line(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t stop = nl == std::string::npos ? text.size() : nl;
        std::size_t line_end = stop;
        if (nl != std::string::npos && line_end > start && text[line_end - 1] == '\r') --line_end;
        lines.push_back(text.substr(start, line_end - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (!lines.empty() && lines.back().size() >= 2 && lines.back().starts_with("  ")) lines.back().erase(0, 2);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace

// ---- containers and tuples ---------------------------------------------------------------------

RefinedArray_ RefinedArray_::new_(const Type_& element) {
    return at(write_wrapped(HeaderCode2::RefinedArray, element.to_bytes()));
}

std::pair<std::string, bool> RefinedArray_::pretty_print(std::size_t level, bool force_multiline) const {
    auto [text, multiline] = qel_value_from_pointer_no_copy(ptr() + 2).pretty_print(level + 1, force_multiline);
    if (!multiline) return {"Array[" + text + "]", false};
    return {"Array[" + outdent_last_line(text) + "]", true};
}

RefinedSet_ RefinedSet_::new_(const Type_& member) {
    return at(write_wrapped(HeaderCode2::RefinedSet, member.to_bytes()));
}

std::pair<std::string, bool> RefinedSet_::pretty_print(std::size_t, bool) const {
    return {"Set[" + text_at(ptr() + 2) + "]", false};
}

RefinedDictA_ RefinedDictA_::new_(const Type_& key, const Type_& value) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, HeaderCode2::RefinedDictA);
    mem::write_into(bc, std::pair{key, value});
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

namespace {
// The first two elements of the array after the header; fewer is a broken invariant.
std::pair<Any0_, Any0_> first_two(const std::uint8_t* array_at) {
    auto array = qel_value_from_pointer_no_copy(array_at).narrow<Array_>();
    if (!array) panic("called `Option::unwrap()` on a `None` value");
    ArrayIterator it = array->into_iter();
    auto a = it.next();
    auto b = it.next();
    if (!a || !b) panic("called `Option::unwrap()` on a `None` value");
    return {*a, *b};
}
}  // namespace

std::pair<Type_, Type_> RefinedDictA_::key_value_types() const {
    auto [k, v] = first_two(ptr() + 2);
    auto kt = k.to_Type(), vt = v.to_Type();
    if (!kt || !vt) panic("called `Option::unwrap()` on a `None` value");
    return {*kt, *vt};
}

std::pair<std::string, bool> RefinedDictA_::pretty_print(std::size_t, bool) const {
    auto [k, v] = first_two(ptr() + 2);
    return {"Dict[" + k.repr() + ", " + v.repr() + "]", false};
}

std::expected<RefinedTuple_, std::string> RefinedTuple_::new_(const Array_& members) {
    ArrayIterator it = members.into_iter();
    while (auto m = it.next())
        if (!m->to_Type())
            return std::unexpected("Constructing a RefinedTuple may only contain types as Array elements. Found: " +
                                   debug_form(*m));
    return at(write_wrapped(HeaderCode2::RefinedTuple, members.to_bytes()));
}

std::pair<std::string, bool> RefinedTuple_::pretty_print(std::size_t, bool) const {
    return {"Tuple" + text_at(ptr() + 2), false};
}

namespace {
template <class Bare>
Bare bare_type(HeaderCode2 header) noexcept {
    Bare b;
    const auto code = static_cast<std::uint16_t>(header);
    std::memcpy(b.bytes.data(), &code, 2);  // family first: the code is stored little-endian
    return b;
}
}  // namespace

TupleType_ TupleType_::new_() noexcept { return bare_type<TupleType_>(HeaderCode2::TupleType); }
OptionType_ OptionType_::new_() noexcept { return bare_type<OptionType_>(HeaderCode2::OptionType); }
ResultType_ ResultType_::new_() noexcept { return bare_type<ResultType_>(HeaderCode2::ResultType); }

// ---- options, results and one-of -------------------------------------------------------------

RefinedOption_ RefinedOption_::new_(const Type_& inner) {
    return at(write_wrapped(HeaderCode2::RefinedOption, inner.to_bytes()));
}

std::pair<std::string, bool> RefinedOption_::pretty_print(std::size_t, bool) const {
    return {"Option[" + text_at(ptr() + 2) + "]", false};
}

RefinedResult_ RefinedResult_::new_(const Type_& inner) {
    return at(write_wrapped(HeaderCode2::RefinedResult, inner.to_bytes()));
}

std::pair<std::string, bool> RefinedResult_::pretty_print(std::size_t, bool) const {
    return {"Result[" + text_at(ptr() + 2) + "]", false};
}

OneOf_ OneOf_::new_(const Set_& values) { return at(write_wrapped(HeaderCode2::OneOf, values.to_bytes())); }

std::pair<std::string, bool> OneOf_::pretty_print(std::size_t, bool) const {
    return {"OneOf[" + qel_value_from_pointer_no_copy(ptr() + 2).pretty_print(0, false).first + "]", false};
}

// ---- types with fields -----------------------------------------------------------------------

namespace {
template <std::size_t N>
std::array<std::uint8_t, N> fixed_bytes(HeaderCode2 header, const std::uint8_t* token, std::initializer_list<std::uint8_t> flags) {
    std::array<std::uint8_t, N> out{};
    const auto code = static_cast<std::uint16_t>(header);
    std::memcpy(out.data(), &code, 2);
    std::memcpy(out.data() + 2, token, 5);
    std::size_t i = 7;
    for (std::uint8_t f : flags) out[i++] = f;
    return out;
}
}  // namespace

std::expected<RefinedEntityType_, std::string> RefinedEntityType_::new_(const std::uint8_t* token, std::uint8_t open,
                                                                        std::uint8_t uid_specification,
                                                                        const Dict_& fields) {
    auto decoded = decode_field_types(fields);
    if (!decoded) return std::unexpected("could not decode field type: " + kit::debug_str(decoded.error()));
    return at(write_with_fields(fixed_bytes<9>(HeaderCode2::RefinedEntityType, token, {open, uid_specification}), *decoded));
}

EntityType_ RefinedEntityType_::entity_type() const noexcept {
    EntityType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::EntityType);
    std::memcpy(t.bytes.data() + 1, ptr() + 2, 5);
    return t;
}

std::pair<std::string, bool> RefinedEntityType_::pretty_print(std::size_t indent, bool force_multiline) const {
    const std::uint8_t* p = ptr();
    return print_field_list({entity_type_text(p + 2), uid_specification_text(p[8], 7), p + 9, p[7] == 1,
                             "RefinedEntityType", true},
                            indent, force_multiline);
}

std::expected<RefinedErrorType_, std::string> RefinedErrorType_::new_(const std::uint8_t* token, std::uint8_t open,
                                                                      std::uint8_t uid_specification,
                                                                      const Dict_& fields) {
    auto decoded = decode_field_types(fields);
    if (!decoded) return std::unexpected("could not decode field type: " + kit::debug_str(decoded.error()));
    return at(write_with_fields(fixed_bytes<9>(HeaderCode2::RefinedErrorType, token, {open, uid_specification}), *decoded));
}

ErrorType_ RefinedErrorType_::error_type() const noexcept {
    ErrorType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::ErrorType);
    std::memcpy(t.bytes.data() + 1, ptr() + 2, 5);
    return t;
}

std::pair<std::string, bool> RefinedErrorType_::pretty_print(std::size_t indent, bool force_multiline) const {
    const std::uint8_t* p = ptr();
    return print_field_list({error_type_text(p + 2), uid_specification_text(p[8], 3), p + 9, p[7] == 1,
                             "RefinedErrorType", false},
                            indent, force_multiline);
}

std::expected<RefinedFXType_, std::string> RefinedFXType_::new_(const std::uint8_t* token, std::uint8_t open,
                                                                const Dict_& fields) {
    auto decoded = decode_field_types(fields);
    if (!decoded) return std::unexpected("could not decode field type: " + kit::debug_str(decoded.error()));
    return at(write_with_fields(fixed_bytes<8>(HeaderCode2::RefinedFXType, token, {open}), *decoded));
}

FXType_ RefinedFXType_::fx_type() const noexcept {
    FXType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::FXType);
    std::memcpy(t.bytes.data() + 1, ptr() + 2, 5);
    return t;
}

std::pair<std::string, bool> RefinedFXType_::pretty_print(std::size_t indent, bool force_multiline) const {
    const std::uint8_t* p = ptr();
    return print_field_list({fx_type_text(p + 2), std::nullopt, p + 8, p[7] == 1, "RefinedFXType", false}, indent,
                            force_multiline);
}

std::expected<RefinedDictB_, std::string> RefinedDictB_::new_(std::uint8_t open, const Dict_& fields) {
    auto decoded = decode_field_types(fields);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    const auto code = static_cast<std::uint16_t>(HeaderCode2::RefinedDictB);
    std::array<std::uint8_t, 3> fixed{};
    std::memcpy(fixed.data(), &code, 2);
    fixed[2] = open;
    return at(write_with_fields(fixed, *decoded));
}

std::pair<std::string, bool> RefinedDictB_::pretty_print(std::size_t indent, bool force_multiline) const {
    const std::uint8_t* p = ptr();
    return print_field_list({"Dict", std::nullopt, p + 3, p[2] == 1, "RefinedDictB", false}, indent, force_multiline);
}

MinusRefinedEntityType_ MinusRefinedEntityType_::new_(const RefinedEntityType_& type) {
    return at(write_wrapped(HeaderCode2::MinusRefinedEntityType, type.to_bytes()));
}

}  // namespace qel::layout_types
