// memory_info: which layout a value has, how many bytes its encoding takes, where those bytes
// lie and which allocator holds them. A layout the handle holds inline has no address and no
// size of its own in the report.
#include <cstdint>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"
#include "various/memory/builders.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

// The layout-type value naming the value's layout by its header code, from the layout table
// (the value's own bytes are not read, so even a value of unknown size has a type).
Any0_ layout_type_value(const LayoutInfo& l) {
    if (l.two_byte) return Any0_::from(LayoutTypeHeader2Byte_::from_raw(47, 1, l.header0, l.header1));
    return Any0_::from(LayoutTypeHeader1Byte_::from_raw(47, 0, l.header0));
}

}  // namespace

QEL_COMPILED_METHOD(memory_info, 506a4aa86daef353f861, 16053f2515aeadeaf44e, Dict_, (Any0_, x)) {
    const LayoutInfo& l = x.layout();
    if (l.size.kind == SizeKind::NotYetImplemented) qel::panic("not yet implemented");
    const Any0_ type = layout_type_value(l);
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default).insert("type", type);
    if (auto p = x.ptr_to_data()) {
        const auto size = x.to_bytes().size();
        d = std::move(d)
                .insert("allocated_size", uint64_value(size))
                .insert("data_address", uint64_value(reinterpret_cast<std::uintptr_t>(*p)));
    } else {
        d = std::move(d).insert("allocated_size", mem::Nil{}).insert("data_address", mem::Nil{});
    }
    return std::move(d).insert(std::string_view("allocator"), std::string_view("TODO")).freeze();
}
