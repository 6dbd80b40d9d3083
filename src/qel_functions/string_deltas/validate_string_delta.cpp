// validate_string_delta: every element read and checked; the delta itself when all pass.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/string_deltas/string_deltas.hpp"

using namespace qel::layout_types;
namespace sd = qel::qel_functions::string_deltas;

QEL_COMPILED_METHOD(validate_string_delta, 0f0b26e566110cd2f08c, 0c8985142d638f836cb6, Any0_, (Array_, delta)) {
    ArrayIterator it = delta.into_iter();
    std::uint64_t index = 0;
    while (auto element = it.next()) {
        auto op = sd::read_operation(*element, index);
        if (!op) return sd::invalid_value(op.error());
        ++index;
    }
    return to_any0(delta);
}
