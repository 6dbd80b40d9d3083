// string_delta_metrics: the totals of what a delta retains, deletes and inserts, element by
// element without normalizing (empty operations count as operations).
#include <array>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/string_deltas/string_deltas.hpp"
#include "various/memory/entity_builders.hpp"

using namespace qel::layout_types;
namespace mem = qel::various::memory;
namespace sd = qel::qel_functions::string_deltas;

QEL_COMPILED_METHOD(string_delta_metrics, 1dc13b949b8f476aef82, 88a2230c4f944a480b4f, Any0_, (Array_, delta)) {
    static constexpr mem::EntityToken kMetrics{0x39, 0x7f, 0xa0, 0x92, 0x9d};
    std::uint64_t retained = 0, deleted = 0, inserted = 0;
    ArrayIterator it = delta.into_iter();
    std::uint64_t index = 0;
    const auto add = [&](std::uint64_t& total, std::uint64_t n, const char* label) -> std::optional<Any0_> {
        if (__builtin_add_overflow(total, n, &total))
            return Any0_::from(sd::invalid(index, std::string("string delta ") + label + " overflows u64"));
        return std::nullopt;
    };
    while (auto element = it.next()) {
        auto op = sd::read_operation(*element, index, sd::CountWording::U64);
        if (!op) return sd::invalid_value(op.error());
        std::optional<Any0_> failed;
        if (const auto* r = std::get_if<sd::Retain>(&*op)) {
            failed = add(retained, r->count, "retained byte count");
        } else if (const auto* d = std::get_if<sd::Delete>(&*op)) {
            failed = add(deleted, d->count, "deleted byte count");
        } else {
            failed = add(inserted, std::get<sd::Insert>(*op).data.size(), "inserted byte count");
        }
        if (failed) return *failed;
        ++index;
    }
    std::uint64_t input, output;
    if (__builtin_add_overflow(retained, deleted, &input))
        return Any0_::from(sd::invalid(index, "string delta input byte count overflows u64"));
    if (__builtin_add_overflow(retained, inserted, &output))
        return Any0_::from(sd::invalid(index, "string delta output byte count overflows u64"));
    return Any0_::from(mem::EntityMut(kMetrics, mem::Shelf::Default)
                           .add_field("operation_count", index)
                           .add_field("input_byte_count", input)
                           .add_field("output_byte_count", output)
                           .add_field("retained_byte_count", retained)
                           .add_field("deleted_byte_count", deleted)
                           .add_field("inserted_byte_count", inserted)
                           .freeze());
}
