// poke_mem: shows the byte stored at an address on standard error. Only memory the system knows
// is read.
#include <fmt/format.h>

#include <cstdio>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/memory_store/known_memory.hpp"
#include "kit/panic.hpp"

namespace ms = qel::fx::memory_store;

QEL_COMPILED_METHOD(poke_mem, aa89e84e1eb7d5679109, c29b9a00c16619ae68c1, Bool_, (UInt64_, data_flow_arg)) {
    std::uint64_t address;
    std::memcpy(&address, data_flow_arg.bytes.data() + 1, 8);
    std::uint8_t byte = 0;
    if (!ms::read_known_memory(address, 1, [&](qel::layout_types::ValueBytes at) { byte = at[0]; }))
        qel::panic(ms::unknown_memory_text("poke_mem", address, 1));
    std::fputs(fmt::format("😎🌹 in poke_mem: address = {} and u8 value at ptr: {}\n", address, byte).c_str(), stderr);
    return qel::layout_types::Bool_::from_native(true);
}
