// all_distinct: whether no two elements of an array are equal. Equal values may be encoded
// differently (1 and 1.0), so every pair is compared semantically rather than hashed.
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/equality.hpp"

QEL_COMPILED_METHOD(all_distinct, 52c6f9c174a9e854c1f5, 83ac2a0a0a23f434374e, Bool_, (Array_, data_flow_arg)) {
    std::vector<qel::layout_types::Any0_> seen;
    qel::layout_types::ArrayIterator it = data_flow_arg.into_iter();
    while (auto e = it.next()) {
        for (const auto& s : seen)
            if (qel::various::semantic_equal(s, *e)) return qel::layout_types::Bool_::from_native(false);
        seen.push_back(*e);
    }
    return qel::layout_types::Bool_::from_native(true);
}
