// value_size: the number of bytes of a value's encoding, header included, whether the handle
// holds the value inline or points at it.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"

QEL_COMPILED_METHOD(value_size, 8545a6a867755abe8b1f, 2fe572b8aa013f94b801, Int_, (Any0_, x)) {
    using namespace qel::layout_types;
    // The two layouts whose size the system does not define answer as every unimplemented path.
    if (x.layout().size.kind == SizeKind::NotYetImplemented) qel::panic("not yet implemented");
    return *uint64_value(x.to_bytes().size()).to_Int();
}
