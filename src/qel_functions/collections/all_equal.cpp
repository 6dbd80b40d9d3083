// all_equal: whether every element of an array equals the first, semantically (the same number
// in two widths, the same dict in two layouts). The walk stops at the first difference.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/equality.hpp"

QEL_COMPILED_METHOD(all_equal, d80f3bd2d2b45faabf63, fde7e36cd16b8315a136, Bool_, (Array_, v)) {
    qel::layout_types::ArrayIterator it = v.into_iter();
    const auto first = it.next();
    if (first)
        while (auto e = it.next())
            if (!qel::various::semantic_equal(*first, *e)) return qel::layout_types::Bool_::from_native(false);
    return qel::layout_types::Bool_::from_native(true);
}
