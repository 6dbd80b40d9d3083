// remove_at: the array without the elements at the listed positions, in input order. Listed
// positions that name no element (beyond the end, or negative: read as unsigned they lie far
// beyond any array) and repeated ones remove nothing further.
#include "qel_functions/sequences/remove_at.hpp"

#include <algorithm>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::sequences {

using namespace layout_types;
namespace mem = various::memory;

std::vector<std::uint64_t> remove_at_positions(const Array_& indexes) {
    std::vector<std::uint64_t> positions;
    ArrayIterator it = indexes.into_iter();
    while (auto x = it.next()) {
        auto n = x->to_Int();
        if (!n) panic("all elements of 'indexes' specified in 'remove_at' qelop must be of integer type");
        auto v = n->to_i64();
        if (!v) panic_unwrap_none();
        positions.push_back(static_cast<std::uint64_t>(*v));
    }
    return positions;
}

Array_ remove_at(const Array_& a, std::vector<std::uint64_t> positions) {
    std::sort(positions.begin(), positions.end());
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = a.into_iter();
    std::uint64_t i = 0;
    for (; auto x = it.next(); ++i)
        if (!std::binary_search(positions.begin(), positions.end(), i)) builder = std::move(builder).append(*x);
    return std::move(builder).freeze();
}

}  // namespace qel::qel_functions::sequences

namespace seq = qel::qel_functions::sequences;

QEL_COMPILED_METHOD(remove_at, 792a97ffabbca37ec6c6, 5fae4eddde137912cce8, Array_, (Array_, data_flow_arg), (Array_, indexes)) {
    return seq::remove_at(data_flow_arg, seq::remove_at_positions(indexes));
}
QEL_COMPILED_METHOD(remove_at, 792a97ffabbca37ec6c6, 86cc04bfd0f9055ec47e, Array_, (Array_, data_flow_arg), (Int_, n)) {
    const std::int64_t at = qel::qel_functions::signed_64(n);
    // A negative n names no element: the whole array comes back.
    return seq::remove_at(data_flow_arg, at < 0 ? std::vector<std::uint64_t>{} : std::vector{static_cast<std::uint64_t>(at)});
}
