// normalize_string_delta: read, drop empty operations, merge neighbours of one kind, write anew.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/string_deltas/string_deltas.hpp"

using namespace qel::layout_types;
namespace sd = qel::qel_functions::string_deltas;

QEL_COMPILED_METHOD(normalize_string_delta, 16fedfb757c634022027, 005d86a731bd048a7f39, Any0_, (Array_, delta)) {
    const auto ops = sd::parse_and_normalize(delta);
    if (!ops) return sd::invalid_value(ops.error());
    return to_any0(sd::build_delta(*ops));
}
