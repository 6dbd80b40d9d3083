#include "layout_types/fx_text_forms.hpp"

#include "layout_types/entity_text_forms.hpp"

namespace qel::layout_types {

std::string fx_type_text(const std::uint8_t* token) { return "FX" + entity_type_text(token).substr(2); }

}  // namespace qel::layout_types
