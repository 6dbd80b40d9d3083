#include "fx/codebase_manager/pipeline_values.hpp"

#include <vector>

#include <fmt/format.h>

#include "fx/codebase_manager/op_call.hpp"
#include "kit/panic.hpp"
#include "layout_types/text_forms.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/pipeline_values.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::codebase_manager {

using namespace layout_types;
namespace mem = various::memory;
using V = Any0Variant;

namespace {

QelOpChain_ one_term_chain(const Any0_& term) { return qelop_chain_new(std::span<const Any0_>(&term, 1)); }

}  // namespace

QelOpChain_ combine_qelopchain_qelopchain(const QelOpChain_& a, const QelOpChain_& b) {
    std::vector<Any0_> terms = qelop_chain_terms(a);
    for (const Any0_& t : qelop_chain_terms(b)) terms.push_back(t);
    return qelop_chain_new(terms);
}

LazyValue_ combine_qelval_qelopchain(const Any0_& value, const QelOpChain_& chain) {
    const Any0_ parts[] = {value, Any0_::from(chain)};
    return lazy_value_new(parts);
}

std::expected<LazyValue_, std::string> combine_lazyval_qelopchain(const LazyValue_& lazy, const QelOpChain_& chain) {
    auto parts = lazy_value_parts(lazy);
    if (!parts) return std::unexpected(std::move(parts.error()));
    return combine_qelval_qelopchain(parts->first, combine_qelopchain_qelopchain(parts->second, chain));
}

std::expected<CollectingOp_, std::string> combine_qelopchain_collectingop(const QelOpChain_& chain,
                                                                          const CollectingOp_& op) {
    auto stages = collecting_op_stages(op);
    if (!stages) return std::unexpected(std::move(stages.error()));
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    mem::BufferControl bc = b.cursor();
    for (const Any0_& t : qelop_chain_terms(chain)) bc = mem::write_raw(bc, t.to_bytes());
    ArrayIterator it = stages->into_iter();
    while (auto t = it.next()) bc = mem::write_raw(bc, t->to_bytes());
    const Array_ all = mem::ArrayMut_(bc).freeze();
    const Any0_ elements[] = {to_any0(all), *sequence_nth(op.ptr(), 1)};
    return collecting_op_new(elements);
}

std::expected<QelOpChain_, std::string> prepare_qelop_for_pipeline(const QelOp_& op, const Array_& args,
                                                                   const Dict_& kwargs) {
    const Any0_ value = to_any0(op);
    const bool no_tail = args.is_empty() && !IteratorItemsDict1(dict_item_region(kwargs)).next();
    switch (value.variant()) {
    case V::Function:
        if (no_tail) return one_term_chain(value);
        return std::unexpected(std::string(
            "applying additional arguments to a Function pipeline stage requires reservation-aware Function binding"));
    case V::Lambda:
        if (no_tail) return one_term_chain(value);
        return std::unexpected(std::string("applying additional arguments to a Lambda pipeline stage is not supported"));
    case V::QelOpSymbolic:
        if (no_tail) return one_term_chain(value);
        return std::unexpected(
            std::string("applying additional arguments to a symbolic pipeline stage is not supported"));
    case V::SimpleQelMethod: {
        if (no_tail) return one_term_chain(value);
        const QelOpChainTerm term{QelOpChainTermKind::DeferredSimpleQelMethod, value, args, kwargs};
        return one_term_chain(term.encode());
    }
    case V::QelOpChain: {
        if (!no_tail) return std::unexpected(std::string("cannot apply additional arguments to an existing QelOpChain"));
        const QelOpChain_ chain = *value.as<QelOpChain_>();
        if (auto ok = validate_for_pipeline(chain); !ok) return std::unexpected(std::move(ok.error()));
        return chain;
    }
    case V::QelOpEmptyUID: {
        const QelOpEmptyUID_ uid = *value.as<QelOpEmptyUID_>();
        auto admits = can_prepare_legacy_pipeline_partial(uid, args, kwargs);
        if (!admits) return std::unexpected(std::move(admits.error()));
        if (!*admits)
            return std::unexpected(fmt::format(
                "QelOp called with invalid pipeline-tail arguments: QelOpEmptyUID_ {}, args: {}, kwargs: {}",
                debug_form(value), debug_form(to_any0(args)), debug_form(to_any0(kwargs))));
        return uid_pipeline_partial(uid, args, kwargs);
    }
    case V::QelOpEmptyHash: {
        auto partial = qelop_empty_hash_pipeline_partial_method(*value.as<QelOpEmptyHash_>(), args, kwargs);
        if (!partial) return std::unexpected(std::move(partial.error()));
        auto chain = partial->as<QelOpChain_>();
        if (!chain) return std::unexpected(std::string("hash QelOp pipeline preparation did not produce a QelOpChain"));
        return *chain;
    }
    default: panic("prepare_qelop_for_pipeline of a value that is no QelOp");
    }
}

namespace {

// Whether a method of the function named by hash takes one piped value plus these arguments: the
// second method engine's question. That engine is not part of the build yet, so the question
// fails as the engine's calls do.
std::expected<bool, std::string> can_prepare_pipeline_partial(const QelOpEmptyHash_&, const Array_&, const Dict_&) {
    return std::unexpected(std::string("not yet implemented"));
}

}  // namespace

std::expected<Any0_, std::string> qelop_empty_hash_pipeline_partial_method(const QelOpEmptyHash_& op,
                                                                           const Array_& args, const Dict_& kwargs) {
    auto admits = can_prepare_pipeline_partial(op, args, kwargs);
    if (!admits) return std::unexpected(std::move(admits.error()));
    if (!*admits)
        return std::unexpected(fmt::format("No V2 method for {} accepts one pipeline value plus arguments {} and {}",
                                           qelop_empty_hash_repr(op), to_any0(args).repr(),
                                           pretty_print_form(to_any0(kwargs))));
    const QelOpChainTerm term{QelOpChainTermKind::DeferredHash, Any0_::from(op), args, kwargs};
    return Any0_::from(one_term_chain(term.encode()));
}

QelOpChain_ uid_pipeline_partial(const QelOpEmptyUID_& op, const Array_& args, const Dict_& kwargs) {
    const QelOpChainTerm term{QelOpChainTermKind::DeferredUid, Any0_::from(op), args, kwargs};
    return one_term_chain(term.encode());
}

std::expected<QelOpChain_, std::string> compose_qelops(const QelOp_& a, const QelOp_& b) {
    const Array_ args = mem::ArrayMut(mem::Shelf::Default).freeze();
    const Dict_ kwargs = mem::DictMut(mem::Shelf::Default).freeze();
    auto first = prepare_qelop_for_pipeline(a, args, kwargs);
    if (!first) return first;
    auto second = prepare_qelop_for_pipeline(b, args, kwargs);
    if (!second) return second;
    return combine_qelopchain_qelopchain(*first, *second);
}

}  // namespace qel::fx::codebase_manager
