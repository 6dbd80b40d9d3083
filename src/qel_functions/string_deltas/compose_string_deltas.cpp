// compose_string_deltas: two deltas applied one after the other as one delta, worked out from the
// deltas alone. Both are normalized first, so the merge never meets an empty operation.
#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/string_deltas/string_deltas.hpp"

using namespace qel::layout_types;
namespace sd = qel::qel_functions::string_deltas;

namespace {

// The sum of the lengths of the operations `counted` picks; the position of the one whose
// addition overflows otherwise.
template <class Counted>
std::expected<std::uint64_t, std::uint64_t> total_length(const std::vector<sd::DeltaOp>& ops, Counted counted) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (counted(ops[i]) && __builtin_add_overflow(total, sd::op_length(ops[i]), &total)) return std::unexpected(i);
    return total;
}

}  // namespace

QEL_COMPILED_METHOD(compose_string_deltas, a81edd2820f82e529157, ba523e4a7360a51acab2, Any0_, (Array_, delta_12),
                    (Array_, delta_23)) {
    const auto first = sd::parse_and_normalize(delta_12);
    if (!first) return sd::invalid_value(first.error());
    const auto second = sd::parse_and_normalize(delta_23);
    if (!second) return sd::invalid_value(second.error());
    const std::vector<sd::DeltaOp>& a = *first;
    const std::vector<sd::DeltaOp>& b = *second;

    const auto out_len = total_length(a, [](const sd::DeltaOp& op) { return !std::holds_alternative<sd::Delete>(op); });
    if (!out_len) return Any0_::from(sd::invalid(out_len.error(), "first string delta output byte count overflows usize"));
    const auto in_len = total_length(b, [](const sd::DeltaOp& op) { return !std::holds_alternative<sd::Insert>(op); });
    if (!in_len) return Any0_::from(sd::invalid(in_len.error(), "second string delta input byte count overflows usize"));
    if (*out_len != *in_len)
        return Any0_::from(sd::invalid(0, fmt::format("string delta intermediate lengths differ: first output is {} bytes, "
                                                      "second input is {} bytes",
                                                      *out_len, *in_len)));

    std::vector<sd::DeltaOp> out;
    std::size_t i = 0, k = 0;
    std::uint64_t ai = 0, bk = 0;  // bytes of a[i] and b[k] already used
    const auto emit = [&](sd::DeltaOp op) -> std::optional<Any0_> {
        if (auto pushed = sd::push_operation(out, std::move(op), i); !pushed) return sd::invalid_value(pushed.error());
        return std::nullopt;
    };
    while (i < a.size() || k < b.size()) {
        std::optional<Any0_> failed;
        if (i < a.size() && std::holds_alternative<sd::Delete>(a[i])) {
            failed = emit(a[i]);
            ++i;
        } else if (k < b.size() && std::holds_alternative<sd::Insert>(b[k])) {
            failed = emit(b[k]);
            ++k;
        } else {
            // Equal lengths and no empty operations keep both sides in step from here on.
            const std::uint64_t length = std::min(sd::op_length(a[i]) - ai, sd::op_length(b[k]) - bk);
            const bool b_retains = std::holds_alternative<sd::Retain>(b[k]);
            if (std::holds_alternative<sd::Retain>(a[i])) {
                failed = b_retains ? emit(sd::Retain{length}) : emit(sd::Delete{length});
            } else if (b_retains) {
                const auto& data = std::get<sd::Insert>(a[i]).data;
                failed = emit(sd::Insert{std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(ai),
                                                                   data.begin() + static_cast<std::ptrdiff_t>(ai + length))});
            }
            ai += length;
            bk += length;
            if (ai == sd::op_length(a[i])) ++i, ai = 0;
            if (bk == sd::op_length(b[k])) ++k, bk = 0;
        }
        if (failed) return *failed;
    }
    return to_any0(sd::build_delta(out));
}
