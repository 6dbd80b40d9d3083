#pragma once
// Building method sources into a dynamic library while the process runs: the build half of hot
// reload. Loading the built library is a separate step.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::fx::hot_reload {

// Writes a temporary library project under `base_dir` around the method sources, builds it and
// answers the library's bytes, or an error value of the build (written on the calling thread's
// shelf). With `clean_up` the project is removed afterwards.
std::expected<std::vector<std::uint8_t>, layout_types::Any0_> compile_methods_to_binary_lib(
    const std::vector<std::string>& methods, const std::filesystem::path& base_dir, bool clean_up);

}  // namespace qel::fx::hot_reload
