#pragma once
// The layout renderer: a tree of layout entities drawn as one text of box-drawing characters,
// aligned in terminal columns. Each layout type has its routine; every routine reads its
// entity only through its schema and renders its children through `render`.
#include <cstddef>
#include <expected>
#include <string>

#include "qel_functions/rendering/layout_schemas.hpp"

namespace qel::qel_functions::rendering {

using Rendered = std::expected<std::string, ErrorWithoutUID_>;

// Layouts nested deeper than this, and texts longer than this, are refused with a
// "RenderToAscii" value instead of exhausting the stack or the memory.
inline constexpr std::size_t kMaxLayoutDepth = 512;
inline constexpr std::uint64_t kMaxTextBytes = 64ull << 20;

// The text of a layout entity at nesting level `level` (the root is level 1), or the first
// error met: a field report, or a "RenderToAscii" value.
Rendered render(const Entity_& node, std::size_t level = 1);

}  // namespace qel::qel_functions::rendering
