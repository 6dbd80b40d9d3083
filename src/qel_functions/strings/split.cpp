// split: a text cut at every occurrence of a separator text (separators dropped, empty pieces
// kept), or an array cut at every element of a given type. `max_split` k >= 0 allows at most k
// cuts, the rest of the input staying whole in the last piece; -1 means no limit.
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/strings/separator_search.hpp"
#include "qel_functions/strings/split_text.hpp"
#include "qel_functions/types/is_a.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::strings {

namespace mem = various::memory;

layout_types::Array_ split_text(std::string_view text, std::string_view separator, std::int64_t max_split,
                                std::string_view operation) {
    if (max_split < -1) panic("max_split in '" + std::string(operation) + "' qel function cannot be less than -1");
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    Occurrences occurrences(text, separator);
    std::size_t from = 0;
    for (std::int64_t cuts = 0; max_split < 0 || cuts < max_split; ++cuts) {
        auto occurrence = occurrences.next();
        if (!occurrence) break;
        builder = std::move(builder).append(text.substr(from, occurrence->first - from));
        from = occurrence->second;
    }
    builder = std::move(builder).append(text.substr(from));
    return std::move(builder).freeze();
}

}  // namespace qel::qel_functions::strings

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

Array_ split_array(const Array_& data, const Type_& split_on, std::int64_t max_split) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    // Below -1 there is no piece at all: the array methods never refused such a limit.
    if (max_split < -1) return std::move(builder).freeze();
    const Any0_ type = to_any0(split_on);
    std::vector<Any0_> piece;
    std::int64_t cuts = 0;
    ArrayIterator it = data.into_iter();
    while (auto e = it.next()) {
        if ((max_split < 0 || cuts < max_split) && qel::qel_functions::types::is_a(*e, type)) {
            builder = std::move(builder).append(piece);
            piece.clear();
            ++cuts;
        } else {
            piece.push_back(*e);
        }
    }
    builder = std::move(builder).append(piece);
    return std::move(builder).freeze();
}

}  // namespace

using qel::qel_functions::signed_64;
using qel::qel_functions::strings::split_text;

QEL_COMPILED_METHOD(split, b7b7dec88ce6526d1617, 0dea13ca41d662af3bf9, Array_, (String_, data_flow_arg),
                    (String_, split_on), (Int_, max_split)) {
    return split_text(data_flow_arg.as_str(), split_on.as_str(), signed_64(max_split), "split");
}
QEL_COMPILED_METHOD(split, b7b7dec88ce6526d1617, e5d70f3169e18642140a, Array_, (String_, data_flow_arg),
                    (String_, split_on)) {
    return split_text(data_flow_arg.as_str(), split_on.as_str(), -1, "split");
}
QEL_COMPILED_METHOD(split, b7b7dec88ce6526d1617, a13fe4dadf1e443b1179, Array_, (Array_, data_flow_arg),
                    (Type_, split_on), (Int_, max_split)) {
    return split_array(data_flow_arg, split_on, signed_64(max_split));
}
QEL_COMPILED_METHOD(split, b7b7dec88ce6526d1617, 48353abbb60b653fd594, Array_, (Array_, data_flow_arg),
                    (Type_, split_on)) {
    return split_array(data_flow_arg, split_on, -1);
}
