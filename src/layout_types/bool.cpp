#include "kit/panic.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "layout_types/text_forms.hpp"

namespace qel::layout_types {

bool Bool_::to_native() const {
    switch (bytes[1]) {
    case 0: return false;
    case 1: return true;
    default: panic("Invalid encoding for Bool instance encountered in to_native()");
    }
}

std::pair<std::string, bool> Bool_::pretty_print() const { return {bool_text(*this), false}; }

}  // namespace qel::layout_types
