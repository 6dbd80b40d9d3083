#include "qel_functions/conversions/to_array.hpp"

#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_bytes.hpp"
#include "union_types/type_string.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::conversions {

using namespace layout_types;
namespace mem = various::memory;

Array_ to_array(const Any0_& value) {
    if (auto a = value.narrow<Array_>()) return *a;
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    if (auto s = value.narrow<Set_>()) {
        IteratorArray1 it = set_elements(*s);
        while (auto e = it.next()) b = std::move(b).append(*e);
    } else if (auto bytes = value.narrow<Bytes_>()) {
        for (std::uint8_t byte : bytes->data_as_bytes()) b = std::move(b).append(byte);
    } else if (auto text = value.narrow<String_>()) {
        for (std::string_view cluster : various::grapheme_clusters(text->as_str()))
            b = std::move(b).append(cluster);
    } else {
        qel::panic("Could not convert Any to Array: " + debug_form(value));
    }
    return std::move(b).freeze();
}

}  // namespace qel::qel_functions::conversions
