#include "fx/hot_reload/compile_methods_to_binary_lib.hpp"

#include "kit/panic.hpp"

namespace qel::fx::hot_reload {

// The library template and the build tool's driver are not here yet: every build stops before
// anything is written.
std::expected<std::vector<std::uint8_t>, layout_types::Any0_> compile_methods_to_binary_lib(
    const std::vector<std::string>& methods, const std::filesystem::path& base_dir, bool clean_up) {
    (void)methods;
    (void)base_dir;
    (void)clean_up;
    panic("not yet implemented");
}

}  // namespace qel::fx::hot_reload
