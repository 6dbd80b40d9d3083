#include "qel_functions/types/is_a.hpp"

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::Any0Variant;

bool is_a(const Any0_& value, const Any0_& type) {
    if (!type.to_Type()) panic("Expected a Type");
    switch (type.variant()) {
        case Any0Variant::LayoutTypeHeader1Byte: {
            // 47, 0, then the layout's one-byte header code.
            const auto v = value.to_bytes();
            return !v.empty() && v[0] == type.handle[2];
        }
        case Any0Variant::LayoutTypeHeader2Byte: {
            // 47, 1, then the family and the sub-code.
            const auto v = value.to_bytes();
            return v.size() >= 2 && v[0] == type.handle[2] && v[1] == type.handle[3];
        }
        case Any0Variant::UnionType: {
            const std::uint8_t* p = *type.ptr_to_data();
            const auto members = layout_types::qel_value_from_pointer_no_copy(p + 1).narrow<layout_types::Array_>();
            if (!members) panic("Expected a Type");
            auto it = members->into_iter();
            while (auto m = it.next())
                if (is_a(value, *m)) return true;
            return false;
        }
        default:
            panic("not yet implemented: is_a for the type " + layout_types::debug_form(type));
    }
}

}  // namespace qel::qel_functions::types
