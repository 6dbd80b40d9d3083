#include "various/memory/convertible_to_any0.hpp"

namespace qel::various::memory {

layout_types::Any0_ to_Any0(std::string_view text) {
    return layout_types::to_any0(StringMut(Shelf::Default).push(text).freeze());
}

}  // namespace qel::various::memory
