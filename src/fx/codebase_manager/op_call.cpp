#include "fx/codebase_manager/op_call.hpp"

#include "fx/codebase_manager/apply_rust_function2.hpp"
#include "fx/codebase_manager/legacy_call.hpp"
#include "fx/codebase_manager/pipeline_values.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::fx::codebase_manager {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Array_;
using layout_types::Dict_;
namespace mem = various::memory;

namespace {

bool is_func_operation(const layout_types::QelOpEmptyUID_& op) {
    for (std::size_t i = 1; i <= 10; ++i)
        if (op.bytes[i] != 0xEE) return false;
    return true;
}

bool has_symbolic_argument(const Array_& args, const Dict_& kwargs) {
    auto it = args.into_iter();
    while (auto a = it.next())
        if (a->variant() == Any0Variant::SymbolicExpression) return true;
    for (const auto& [key, value] : dict_pairs(kwargs))
        if (value.variant() == Any0Variant::SymbolicExpression) return true;
    return false;
}

Any0_ deferred_call(const layout_types::QelOpEmptyUID_& op, const Array_& args, const Dict_& kwargs) {
    const auto entity = mem::EntityMut("FunctionCall", mem::Shelf::Default)
                            .add_field("function", Any0_::from(op))
                            .add_field("args", layout_types::to_any0(args))
                            .add_field("kwargs", layout_types::to_any0(kwargs))
                            .freeze();
    auto root = Any0_::from(entity).narrow<layout_types::Entity_>();
    return Any0_::from(layout_types::SymbolicExpression_::new_from_ast(*root));
}

Any0_ invalid_call_error(const layout_types::QelOpEmptyUID_& op, const Array_& args, const Dict_& kwargs) {
    layout_types::SnapshotUID_ uid;
    std::memcpy(uid.bytes.data(), op.bytes.data() + 1, 22);
    const std::string arg_types = arg_types_text(args);
    const std::string what = "QelOp called with invalid arguments. Cannot evaluate or partially apply with args: " + arg_types;
    const std::string qelop = "QelOp('" + uid.to_string() + "')";
    const std::string args_text = layout_types::to_any0(args).repr();
    const std::string kwargs_text = layout_types::pretty_print_form(layout_types::to_any0(kwargs));
    return Any0_::from(mem::build_error_without_uid("InvalidQelOpCall", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("what"), std::string_view(what))
            .insert(std::string_view("qelop"), std::string_view(qelop))
            .insert(std::string_view("args"), std::string_view(args_text))
            .insert(std::string_view("arg_types"), std::string_view(arg_types))
            .insert(std::string_view("kwargs"), std::string_view(kwargs_text));
    }));
}

}  // namespace

std::string arg_types_text(const Array_& args) {
    std::string out = "(";
    auto it = args.into_iter();
    bool first = true;
    while (auto a = it.next()) {
        if (!first) out += ", ";
        out += get_type_name_for_error(*a);
        first = false;
    }
    return first ? "(no args)" : out + ")";
}

std::expected<Any0_, std::string> qelop_empty_uid_call_method(const layout_types::QelOpEmptyUID_& op,
                                                              const Array_& args, const Dict_& kwargs) {
    if (!is_func_operation(op) && has_symbolic_argument(args, kwargs)) return deferred_call(op, args, kwargs);
    auto called = call_legacy_function(op, args, kwargs);
    if (!called) return std::unexpected(std::move(called.error()));
    if (*called) return **called;
    auto partial = can_prepare_legacy_pipeline_partial(op, args, kwargs);
    if (!partial) return std::unexpected(std::move(partial.error()));
    if (*partial) return Any0_::from(uid_pipeline_partial(op, args, kwargs));
    return invalid_call_error(op, args, kwargs);
}

}  // namespace qel::fx::codebase_manager
