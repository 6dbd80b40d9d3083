// stride: the first unit and every step-th after it (arrays by element, texts by grapheme
// cluster). The two methods refuse a step below 1 with texts that differ by one letter; callers
// match on them as they are.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"

namespace mem = qel::various::memory;
using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(stride, 8bf2c62ad821f227c8f8, 3effedb091909d607750, Array_, (Array_, data_flow_arg),
                    (Int_, step_size)) {
    const std::int64_t step = signed_64(step_size);
    if (step < 1) qel::panic("`stide` requires positive step size.");
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    qel::layout_types::ArrayIterator it = data_flow_arg.into_iter();
    for (std::uint64_t i = 0; auto x = it.next(); ++i)
        if (i % static_cast<std::uint64_t>(step) == 0) builder = std::move(builder).append(*x);
    return std::move(builder).freeze();
}
QEL_COMPILED_METHOD(stride, 8bf2c62ad821f227c8f8, 12e3ede8134a7a8b865a, String_, (String_, data_flow_arg),
                    (Int_, step_size)) {
    const std::int64_t step = signed_64(step_size);
    if (step < 1) qel::panic("`stride` requires positive step size.");
    std::string out;
    std::uint64_t i = 0;
    for (std::string_view cluster : qel::various::grapheme_clusters(data_flow_arg.as_str()))
        if (i++ % static_cast<std::uint64_t>(step) == 0) out += cluster;
    return qel::layout_types::String_::new_(out);
}
