// The shelf for the fuzz target: copies live until the end of the current input, so the decoder
// under test sees the same copying behaviour without one growing region across millions of runs.
#include <memory>
#include <vector>

#include "checked_decoder/fuzz_shelf.hpp"
#include "layout_types/layout_handle.hpp"

namespace {
std::vector<std::unique_ptr<std::uint8_t[]>> g_copies;
}

namespace qel::layout_types {

const std::uint8_t* copy_to_shelf(ValueBytes bytes) {
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size() + 1);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    g_copies.push_back(std::move(copy));
    return g_copies.back().get();
}

}  // namespace qel::layout_types

void fuzz_shelf_release() { g_copies.clear(); }
