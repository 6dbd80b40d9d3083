// parse_memory_region: a stretch of raw bytes read as a region in which encoded values lie end to
// end with runs of zero bytes between them; one entity per run of zeros, one per complete value,
// and one for a value cut off by the end.
#include <string>
#include <variant>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/inspection/region_sizes.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;
namespace insp = qel::qel_functions::inspection;

mem::EntityUnidentifiedMut_ start(std::string_view type_name) {
    auto e = mem::try_entity_mut(type_name, mem::Shelf::Default);
    if (!e) qel::panic(e.error());
    return std::move(*e);
}

}  // namespace

QEL_COMPILED_METHOD(parse_memory_region, 956259a6cf125ec93e87, 89ea47ff7bbbe47edf76, Array_, (Bytes_, b)) {
    const ValueBytes payload = b.data_as_bytes();
    const std::size_t len = payload.size();
    // Each entity is finished on the shelf before the next starts; the array is built last.
    std::vector<Any0_> found;
    std::size_t e = 0;
    while (e < len) {
        if (payload[e] == 0) {
            std::size_t n = 1;
            while (e + n < len && payload[e + n] == 0) ++n;
            found.push_back(Any0_::from(start("Zeros")
                                            .add_field("offset", uint64_value(e))
                                            .add_field("size", uint64_value(n))
                                            .freeze()));
            e += n;
            continue;
        }
        const ValueBytes rest = payload.subspan(e);
        auto sized = insp::size_within(rest);
        if (auto* failure = std::get_if<std::string>(&sized)) qel::panic(*failure);
        if (auto* cut = std::get_if<insp::Cut>(&sized)) {
            found.push_back(Any0_::from(start("UnfinishedValue")
                                            .add_field("offset", uint64_value(e))
                                            .add_field("size_present", uint64_value(len - e))
                                            .add_field("expected_size", uint64_value(cut->expected_size))
                                            .freeze()));
            break;
        }
        const std::size_t v = std::get<insp::Complete>(sized).size;
        // The value is handed on inside the result, so what it holds is checked as every value
        // from outside is: a nested length that runs past the value would be read past later.
        if (auto nested = checked_nested_sizes(rest.first(v)); !nested) qel::panic(nested.error());
        const Any0_ value = qel_value_from_pointer_no_copy(rest.data());
        found.push_back(Any0_::from(start("Value")
                                        .add_field("offset", uint64_value(e))
                                        .add_field("size", uint64_value(v))
                                        .add_field("value", value)
                                        .freeze()));
        e += v;
    }
    return mem::array_from_iter(found);
}
