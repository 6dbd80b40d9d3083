// split_left: a text cut after every occurrence of a separator, which stays at the end of the
// piece before it, so the pieces put together give the text back.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/strings/separator_search.hpp"
#include "various/memory/builders.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

Array_ split_left(std::string_view text, std::string_view separator, std::int64_t max_split) {
    if (max_split < -1) qel::panic("max_split in 'split_left' qel function cannot be less than -1");
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    // An empty separator is found again where the last piece ended; the search moves on by one
    // character after it, so the walk ends and every character gets its own piece.
    qel::qel_functions::strings::Occurrences occurrences(text, separator);
    std::size_t from = 0;
    for (std::int64_t cuts = 0; max_split < 0 || cuts < max_split; ++cuts) {
        auto occurrence = occurrences.next();
        if (!occurrence) break;
        builder = std::move(builder).append(text.substr(from, occurrence->second - from));
        from = occurrence->second;
    }
    builder = std::move(builder).append(text.substr(from));
    return std::move(builder).freeze();
}

}  // namespace

using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(split_left, 486f1ebafabe9a5120a4, 71388202cb415f14ee3a, Array_, (String_, data_flow_arg),
                    (String_, split_on), (Int_, max_split)) {
    return split_left(data_flow_arg.as_str(), split_on.as_str(), signed_64(max_split));
}
QEL_COMPILED_METHOD(split_left, 486f1ebafabe9a5120a4, cc8dc32317b2a17f515a, Array_, (String_, data_flow_arg),
                    (String_, split_on)) {
    return split_left(data_flow_arg.as_str(), split_on.as_str(), -1);
}
