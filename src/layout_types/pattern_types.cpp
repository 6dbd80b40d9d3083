// Constructors of the string- and data-pattern types: Sequence, Subsequence, Repeated, Masked,
// BoundedBy, EachLineStartsWith, FindFirst and EmbeddedList.
#include <string>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;

using Header = std::array<std::uint8_t, 2>;

// The two header bytes and one nested value, on the shelf.
const std::uint8_t* header_and_value(Header header, ValueBytes value) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(header));
    bc = mem::write_raw(bc, value);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

// The two header bytes, the u48 length of what follows, then the parts as they are.
const std::uint8_t* header_length_and(Header header, ValueBytes first, ValueBytes second) {
    const std::uint64_t n = first.size() + second.size();
    std::array<std::uint8_t, 6> length;
    for (int i = 0; i < 6; ++i) length[i] = static_cast<std::uint8_t>(n >> (8 * i));
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(header));
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(length));
    bc = mem::write_raw(bc, first);
    bc = mem::write_raw(bc, second);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

// An error value without identity of the named error type, its one field "what" the message.
Any0_ error_value(std::string_view error_type, std::string_view what) {
    return Any0_::from(mem::build_error_without_uid(error_type, "what", what));
}

constexpr std::array<std::uint8_t, 2> kNilBytes = {7, 0};

}  // namespace

Sequence_ Sequence_::new_unchecked(const Array_& parts) { return at(header_and_value({70, 8}, parts.to_bytes())); }

Subsequence_ Subsequence_::new_unchecked(const Array_& parts) {
    return at(header_and_value({70, 22}, parts.to_bytes()));
}

std::expected<Repeated_, Any0_> Repeated_::new_(const Type_& inner, std::optional<ValueBytes> constraint) {
    ValueBytes c = constraint ? *constraint : ValueBytes(kNilBytes);
    return at(header_length_and({70, 13}, inner.to_bytes(), c));
}

std::expected<Masked_, Any0_> Masked_::new_(const Type_& inner, const Type_& masking) {
    if (inner.layout() != Any0Variant::Sequence && inner.layout() != Any0Variant::Repeated)
        return std::unexpected(
            error_value("ValueError", "The value for 'inner_type' in Masked[...] must be a Sequence or Repeated type."));
    if (masking.layout() != Any0Variant::BoundedBy)
        return std::unexpected(
            error_value("ValueError", "The value for 'masking_type' in Masked[...] must be a BoundedBy type."));
    return at(header_length_and({70, 21}, inner.to_bytes(), masking.to_bytes()));
}

std::expected<BoundedBy_, Any0_> BoundedBy_::new_(std::string_view lo, std::string_view hi) {
    if (lo.empty() || hi.empty())
        return std::unexpected(error_value("InvalidArgs", "BoundedBy[lo, hi] inner values cannot be empty"));
    Array_ bounds = mem::ArrayMut(mem::Shelf::Default).append(lo).append(hi).freeze();
    return at(header_and_value({70, 7}, bounds.to_bytes()));
}

EachLineStartsWith_ EachLineStartsWith_::new_(std::string_view text) {
    auto h = mem::BufMut(mem::Shelf::Default).push_raw(Header{70, 9}).append(text).freeze();
    const std::uint8_t* p;
    std::memcpy(&p, h.data() + 1, 8);
    return at(p);
}

FindFirst_ FindFirst_::new_(const Type_& inner) { return at(header_and_value({70, 11}, inner.to_bytes())); }

EmbeddedList_ EmbeddedList_::new_(const Type_& inner) { return at(header_and_value({66, 9}, inner.to_bytes())); }

}  // namespace qel::layout_types
