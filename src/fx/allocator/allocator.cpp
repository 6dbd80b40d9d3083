#include "fx/allocator/allocator.hpp"

#include <string_view>

#include "kit/async/named_thread.hpp"
#include "layout_types/graph_store.hpp"
#include "layout_types/inline_number.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::fx::allocator {

namespace mem = various::memory;
using layout_types::Any0_;

Any0_ allocator_info() {
    std::uint64_t s_start, s_head, s_end, f_start, f_end, f_frontier;
    bool s_write;
    {
        auto scratch = mem::borrow_scratch_allocator();
        s_start = scratch->start;
        s_head = scratch->current_write_head;
        s_end = scratch->end;
        s_write = scratch->has_write_permission;
    }
    {
        auto shelf = mem::borrow_shelf_allocator();
        f_start = shelf->start;
        f_end = shelf->end;
        f_frontier = shelf->frontier;
    }
    const std::string thread_id = kit::current_thread_id_debug();
    auto scratch = mem::DictMut(mem::Shelf::Default)
                       .insert(std::string_view("start"), s_start)
                       .insert(std::string_view("current_write_head_offset"), s_head - s_start)
                       .insert(std::string_view("end_offset"), s_end - s_start)
                       .insert(std::string_view("has_write_permission"), s_write);
    const Any0_ scratch_value = layout_types::to_any0(std::move(scratch).freeze());
    auto shelf = mem::DictMut(mem::Shelf::Default)
                     .insert(std::string_view("start"), f_start)
                     .insert(std::string_view("current_write_head_offset"), f_frontier - f_start)
                     .insert(std::string_view("end_offset"), f_end - f_start);
    const Any0_ shelf_value = layout_types::to_any0(std::move(shelf).freeze());
    auto report = mem::DictMut(mem::Shelf::Default)
                      .insert(std::string_view("thread_id"), std::string_view(thread_id))
                      .insert(std::string_view("scratch_allocator"), scratch_value)
                      .insert(std::string_view("shelf_allocator"), shelf_value);
    return layout_types::to_any0(std::move(report).freeze());
}

Any0_ list_graph_store() {
    const Any0_ listing = layout_types::to_any0(layout_types::list_local_process_graph_store());
    auto dict = mem::DictMut(mem::Shelf::Default)
                    .insert(std::string_view("local_process_graph_store"), listing)
                    .insert(std::string_view("🧨 note"), std::string_view("TODO: list graphs in other threads"));
    return layout_types::to_any0(std::move(dict).freeze());
}

Any0_ allocator_data_snapshot() {
    return Any0_::from(mem::build_error_without_uid("AllocatorDataSnapshot", "what",
                                                     "Not yet implemented - TODO after allocator changes"));
}

}  // namespace qel::fx::allocator
