// Op values made from other values (to_qelop on ops, func, annotate_as_pipe) and the two
// utilities that look into a chain of exactly one term.
#include <cstring>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/pipeline_values.hpp"
#include "qel_functions/sequences/nth.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace {

namespace lt = qel::layout_types;
namespace mem = qel::various::memory;
using lt::Any0_;

Any0_ invalid_update(const std::string& what, const lt::QelOpChain_& chain) {
    const std::string_view text = what;
    return Any0_::from(mem::build_error_without_uid("InvalidUpdateOperation", [&](mem::DictMut_ d) {
        return std::move(d).insert(std::string_view("what"), text).insert(std::string_view("operation"), Any0_::from(chain));
    }));
}

// The only term of the chain, else the "InvalidUpdateOperation" value with the message for none
// or for several terms.
std::expected<lt::Array_, Any0_> only_term(const lt::QelOpChain_& chain, const std::string& none, const std::string& several) {
    auto first = lt::qelop_chain_nth(chain, 0);
    if (!first) return std::unexpected(invalid_update(none, chain));
    if (lt::qelop_chain_nth(chain, 1)) return std::unexpected(invalid_update(several, chain));
    auto term = first->narrow<lt::Array_>();
    if (!term) qel::panic("the only term of the QelOpChain is not a deferred call");
    return *term;
}

bool same_encoding(const Any0_& a, const Any0_& b) {
    const auto x = a.to_bytes(), y = b.to_bytes();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

}  // namespace

QEL_COMPILED_METHOD(to_qelop, 7939e0e6638f4c2277d2, 44cf5726ee55b33baaca, QelOp_, (QelOpEmptyUID_, x)) {
    return *Any0_::from(x).narrow<lt::QelOp_>();
}
QEL_COMPILED_METHOD(to_qelop, 7939e0e6638f4c2277d2, 7c1b9fed22b7f3b23518, QelOp_, (QelOpSymbolic_, x)) {
    return *Any0_::from(x).narrow<lt::QelOp_>();
}
QEL_COMPILED_METHOD(to_qelop, 7939e0e6638f4c2277d2, 80b338ef30241173c40c, QelOp_, (QelOpChain_, x)) {
    return *Any0_::from(x).narrow<lt::QelOp_>();
}
QEL_COMPILED_METHOD(to_qelop, 7939e0e6638f4c2277d2, bf8d607b00fc485e6246, QelOp_, (QelOp_, x)) { return x; }

QEL_COMPILED_METHOD(func, eeeeeeeeeeeeeeeeeeee, 8c77060e61e1b9ca4124, QelOpSymbolic_, (SymbolicExpression_, inner)) {
    return lt::qel_op_symbolic_new(inner);
}
QEL_COMPILED_METHOD(func, eeeeeeeeeeeeeeeeeeee, 1a1f0ba189abad9d04ab, QelOpSymbolic_, (Entity_, inner)) {
    (void)inner;
    qel::panic("not yet implemented: implement func(...) for Entity_");
}
QEL_COMPILED_METHOD(func, eeeeeeeeeeeeeeeeeeee, 927a8d96341a4c94d836, QelOpSymbolic_, (Dict_, inner)) {
    (void)inner;
    qel::panic("not yet implemented: implement func(...) for Dict_");
}
QEL_COMPILED_METHOD(func, eeeeeeeeeeeeeeeeeeee, bdd0acd28c5ba48b5788, QelOpSymbolic_, (ZExpression_, inner)) {
    (void)inner;
    qel::panic("not yet implemented: implement func(...) for ZExpression_");
}
QEL_COMPILED_METHOD(func, eeeeeeeeeeeeeeeeeeee, cb19c661c40db014eda9, QelOpSymbolic_, (Array_, inner)) {
    (void)inner;
    qel::panic("not yet implemented: implement func(...) for Array_");
}
QEL_COMPILED_METHOD(func, eeeeeeeeeeeeeeeeeeee, ccca4553fcbc6ca52a85, QelOpSymbolic_, (Set_, inner)) {
    (void)inner;
    qel::panic("not yet implemented: implement func(...) for Set_");
}

QEL_COMPILED_METHOD(annotate_as_pipe, 657ea2eb44815d8efb7c, 3b3e4a2925194ea72e8e, Annotation_, (Any0_, inner_value)) {
    auto pipe = lt::EntityType_::new_("Pipe");
    if (!pipe) qel::panic(pipe.error());
    return lt::Annotation_::new_(*pipe, inner_value);
}

QEL_COMPILED_METHOD(qelop_chain_to_qelop_empty_if_only_one_op, 6484f4a8242adb6e8d25, 8bf5c81d0c383bffe43a, Any0_,
                    (QelOpChain_, op)) {
    auto term = only_term(op,
                          "Error in 'qelop_chain_to_qelop_empty_if_only_one_op' QelOp: The QelOpChain is MUST contain "
                          "exactly one QelOp. It had 0.",
                          "Error in 'qelop_chain_to_qelop_empty_if_only_one_op' QelOp: The QelOpChain is MUST require "
                          "exactly one QelOp. It had more than one.");
    if (!term) return term.error();
    return qel::qel_functions::sequences::nth(*term, 1);
}
QEL_COMPILED_METHOD(extract_qelop_args_for, c2775ca12b160b33f770, fd66e19cc17c7890b3b8, Any0_, (QelOpChain_, op),
                    (Type_, type_to_extract_args_for)) {
    auto term = only_term(op, "In 'extract_qelop_args_for' QelOp: The QelOpChain is MUST contain exactly one QelOp. It had 0.",
                          "In 'extract_qelop_args_for' QelOp: The QelOpChain is MUST contain exactly one QelOp. It had "
                          "more than one.");
    if (!term) return term.error();
    auto by_type = qel::qel_functions::sequences::nth(*term, 0).narrow<lt::Dict_>();
    if (!by_type) qel::panic("In 'extract_qelop_args_for' QelOp: the term does not start with a Dict of arguments by type");
    const Any0_ wanted = lt::to_any0(type_to_extract_args_for);
    auto it = lt::dict_items(*by_type);
    while (auto entry = it.next()) {
        if (!same_encoding(entry->first, wanted)) continue;
        auto args = entry->second.narrow<lt::Array_>();
        if (!args) qel::panic("In 'extract_qelop_args_for' QelOp: the arguments stored for the type are not an Array");
        return qel::qel_functions::sequences::nth(*args, 1);
    }
    qel::panic("In 'extract_qelop_args_for' QelOp: no arguments are stored for the type");
}
