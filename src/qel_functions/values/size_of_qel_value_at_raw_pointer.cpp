// size_of_qel_value_at_raw_pointer: the encoded size of the value at an address. Only memory
// the system knows is read, and a size that runs past the end of that memory is refused.
#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/memory_store/known_memory.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/operation_arguments.hpp"

namespace ms = qel::fx::memory_store;

QEL_COMPILED_METHOD(size_of_qel_value_at_raw_pointer, 98893022c1d8c7312bba, 0d971de1bbb17f6f10c6, Int_,
                    (Int_, raw_pointer)) {
    const std::uint64_t address = qel::qel_functions::unsigned_64(raw_pointer);
    std::fputs(fmt::format("😱 in size_of_qel_value_at_raw_pointer: dereferencing ptr: {}\n", address).c_str(), stderr);
    std::expected<std::size_t, std::string> size = std::unexpected(std::string());
    if (!ms::read_known_memory(address, 1, [&](qel::layout_types::ValueBytes at) {
            size = qel::layout_types::checked_size_of_value(at);
        }))
        qel::panic(ms::unknown_memory_text("size_of_qel_value_at_raw_pointer", address, 1));
    if (!size) qel::panic(fmt::format("size_of_qel_value_at_raw_pointer: no value at address {}: {}", address, size.error()));
    return *qel::layout_types::uint64_value(*size).to_Int();
}
