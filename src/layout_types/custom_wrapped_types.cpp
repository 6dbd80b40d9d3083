// Values wrapped in a registered custom type and the custom types themselves. Names come from
// the custom type registry; encodings it does not hold still print, by their bytes.
#include <string>

#include "fx/custom_wrapped_types/custom_wrapped_types.hpp"
#include "layout_types/any0.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {

namespace cwt = fx::custom_wrapped_types;
namespace mem = various::memory;

CustomWrappedType_ CustomWrappedType_::new_(std::span<const std::uint8_t, 5> encoding, const Any0_& value) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::uint8_t{90});
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(encoding.data(), 5));
    const ValueBytes v = value.to_bytes();
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(v.data(), v.size()));
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

Any0_ CustomWrappedType_::content() const { return qel_value_from_pointer_no_copy(ptr() + 6); }

std::string CustomWrappedType_::type_name() const {
    if (auto name = cwt::cache_lookup_reverse(encoding())) return *name;
    return "CustomWrappedType(" + cwt::encoding_debug_list(encoding()) + ")";
}

std::pair<std::string, bool> CustomWrappedType_::pretty_print(std::size_t indent, bool force_multiline) const {
    auto [text, multiline] = content().pretty_print(indent, force_multiline);
    return {type_name() + "(" + text + ")", multiline};
}

std::string CustomWrappedType_::repr() const { return type_name() + "(" + content().repr() + ")"; }

std::string CustomWrappedTypeType_::type_text() const {
    if (auto name = cwt::cache_lookup_reverse(encoding())) return *name;
    return "CustomType.<unknown encoding " + cwt::encoding_debug_list(encoding()) + ">";
}

}  // namespace qel::layout_types
