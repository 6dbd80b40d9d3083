// inspect: what a value looks like in memory.
#include <cstdio>

#include "layout_types/layout_handles_generated.hpp"
#include "python/conversion.hpp"
#include "python/functions.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {

using layout_types::Any0_;
namespace mem = various::memory;

namespace {

// The type value of a value's layout: the layout type object of its header.
Any0_ layout_type_of(const Any0_& v) {
    const auto& l = v.layout();
    if (l.two_byte)
        return Any0_::from(layout_types::LayoutTypeHeader2Byte_::from_raw(47, 1, l.header0, l.header1));
    return Any0_::from(layout_types::LayoutTypeHeader1Byte_::from_raw(47, 0, l.header0));
}

}  // namespace

QEL_PY_FUNCTION(inspect, "inspect", module, args) {
    Any0_ v = extract_value(args[0]);
    layout_types::ValueBytes b = v.to_bytes();  // for an inline value: the handle's own bytes
    layout_types::Dict_ d = mem::DictMut(mem::Shelf::Default)
                                .insert(std::string_view("layout_type"), layout_type_of(v))
                                .insert(std::string_view("size"), std::uint64_t{b.size()})
                                .insert(std::string_view("memory_address"), reinterpret_cast<std::uint64_t>(b.data()))
                                .insert(std::string_view("bytes_data"), mem::ByteSlice{b})
                                .freeze();
    const std::string out = "👀 inspect output:\n" + layout_types::to_any0(d).repr() + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return none();
}

}  // namespace qel::python
