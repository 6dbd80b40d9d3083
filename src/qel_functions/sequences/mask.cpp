// mask: the elements whose parallel mask value is true or a non-zero integer.
#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/memory/builders.hpp"

QEL_COMPILED_METHOD(mask, d5bdfc1af3aebf259f6a, 4572360addaef41c2665, Array_, (Array_, data_flow_arg), (Array_, mask)) {
    namespace mem = qel::various::memory;
    using namespace qel::layout_types;
    const std::uint64_t n = data_flow_arg.length(), m = mask.length();
    if (n != m) qel::panic(fmt::format("mask: array and mask must have the same length. Got {} and {}", n, m));
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator values = data_flow_arg.into_iter(), keep = mask.into_iter();
    while (auto e = values.next()) {
        const Any0_ k = *keep.next();
        bool kept;
        if (auto b = k.as<Bool_>())
            kept = b->to_native();
        else if (auto i = k.narrow<Int_>())
            // Integers are read as counts are: beyond the signed 64-bit range the call fails.
            kept = qel::qel_functions::signed_64(*i) != 0;
        else
            qel::panic("mask values must be Bool or Int, got: " + debug_form(k));
        if (kept) builder = std::move(builder).append(*e);
    }
    return std::move(builder).freeze();
}
