// byte_size: the length of a value's complete encoding, header included.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/inline_number.hpp"

QEL_COMPILED_METHOD(byte_size, 4c100900fdee61cccc77, 8eb58876fc9293c37a0f, Int_, (Any0_, x)) {
    return *qel::layout_types::uint64_value(x.to_bytes().size()).to_Int();
}
