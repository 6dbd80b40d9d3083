// The subscribing op: a pipeline collected up to its final `subscribe`, as a value.
#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/pipeline_values.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

SubscribingOp_ SubscribingOp_::new_(std::span<const Any0_> terms) {
    return at(write_value_sequence(static_cast<std::uint8_t>(HeaderCode::SubscribingOp), terms));
}

Any0_ SubscribingOp_::nth(std::uint64_t n) const {
    auto term = sequence_nth(ptr(), n);
    if (!term) panic(kIndexOutOfBounds);
    return *term;
}

std::pair<std::string, bool> SubscribingOp_::pretty_print(std::size_t indent, bool) const {
    const auto operators = nth(0).narrow<Array_>();
    if (!operators) panic("SubscribingOp is missing its QelOpChain term");
    if (nth(1).variant() != Any0Variant::Nil) panic("SubscribingOp is missing its nil terminal marker");
    std::vector<Any0_> terms;
    ArrayIterator it = operators->into_iter();
    while (auto t = it.next()) terms.push_back(*t);
    if (terms.empty()) return {"subscribe", false};
    const QelOpChain_ chain = qelop_chain_new(terms);
    return {qelop_chain_pretty_print(chain, indent, false).first + " | subscribe", false};
}

std::expected<SubscribingOp_, std::string> SubscribingOp_::prepend_qelop_chain(const QelOpChain_& chain) const {
    const auto operators = nth(0).narrow<Array_>();
    if (!operators) return std::unexpected(std::string("SubscribingOp is missing its operator array"));
    const Any0_ terminal = nth(1);
    // The builder starts in the long form and settles on the short one while the payload is
    // under 256 bytes.
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    mem::BufferControl bc = b.cursor();
    for (const Any0_& t : qelop_chain_terms(chain)) bc = mem::write_raw(bc, t.to_bytes());
    ArrayIterator it = operators->into_iter();
    while (auto t = it.next()) bc = mem::write_raw(bc, t->to_bytes());
    const Array_ combined = mem::ArrayMut_(bc).freeze();
    const Any0_ terms[] = {to_any0(combined), terminal};
    return new_(terms);
}

}  // namespace qel::layout_types
