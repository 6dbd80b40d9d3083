// raw_pointer_to_bytes_buffer: a copy of the bytes at an address, for inspecting the encoding of
// live values. Only memory the system knows is read.
#include <fmt/format.h>

#include <cstdio>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/memory_store/known_memory.hpp"
#include "kit/panic.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "union_types/type_bytes.hpp"

namespace ms = qel::fx::memory_store;

QEL_COMPILED_METHOD(raw_pointer_to_bytes_buffer, 592f66fc6ad0d17de9f3, 3e56d5dbeb1495fd4e2c, Bytes_,
                    (Int_, raw_pointer), (Int_, size)) {
    const std::uint64_t address = qel::qel_functions::unsigned_64(raw_pointer);
    const std::uint64_t length = qel::qel_functions::unsigned_64(size);
    std::fputs(fmt::format("😱 in raw_pointer_to_bytes_buffer: dereferencing ptr: {}\n", address).c_str(), stderr);
    std::vector<std::uint8_t> copy;
    if (!ms::read_known_memory(address, length, [&](qel::layout_types::ValueBytes at) {
            copy.assign(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(length));
        }))
        qel::panic(ms::unknown_memory_text("raw_pointer_to_bytes_buffer", address, length));
    return qel::union_types::to_Bytes(copy);
}
