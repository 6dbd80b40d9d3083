// raw_pointer_to_qel_value: the value stored at an address, as a copy. Only memory the system
// knows is read, and only a value that passes the checks of bytes from outside comes back, so
// a wrong address cannot hand readers a size or a text they would trust.
#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/memory_store/known_memory.hpp"
#include "kit/panic.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/bytes_to_qel_value.hpp"

namespace ms = qel::fx::memory_store;

QEL_COMPILED_METHOD(raw_pointer_to_qel_value, 4858bd2ad8e58e693b33, 8fe90daa9cb04ae57399, Any0_, (Int_, raw_pointer)) {
    const std::uint64_t address = qel::qel_functions::unsigned_64(raw_pointer);
    std::fputs(fmt::format("😱 in raw_pointer_to_qel_value: dereferencing ptr: {}\n", address).c_str(), stderr);
    std::vector<std::uint8_t> copy;
    std::string refusal;
    if (!ms::read_known_memory(address, 1, [&](qel::layout_types::ValueBytes at) {
            auto size = qel::layout_types::checked_size_of_value(at);
            if (size) copy.assign(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(*size));
            else refusal = size.error();
        }))
        qel::panic(ms::unknown_memory_text("raw_pointer_to_qel_value", address, 1));
    if (!refusal.empty()) qel::panic(fmt::format("raw_pointer_to_qel_value: no value at address {}: {}", address, refusal));
    auto value = qel::various::decode_qel_value_layout(copy);
    if (!value) qel::panic(fmt::format("raw_pointer_to_qel_value: no value at address {}: {}", address, value.error()));
    return *value;
}
