// The pipeline value classes: QelOpChain_, QelOpEmptyUID_, QelOpEmptyHash_, LazyValue_,
// CollectingOp_, StreamNamed_ and StreamDerived_. Each fills `|` for the side its value serves;
// values piped into chains make lazy values, chains piped into collecting ops make collecting
// ops, and nothing runs until a lazy value is forced or a value meets a collecting op.
#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "fx/codebase_manager/op_call.hpp"
#include "fx/codebase_manager/pipeline_values.hpp"
#include "fx/codebase_manager/positional_dispatch.hpp"
#include "kit/panic.hpp"
#include "layout_types/errors.hpp"
#include "layout_types/pipeline_values.hpp"
#include "python/class_kit.hpp"
#include "python/classes/array_iterator_objects.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "qel_functions/evaluation/pipe_stages.hpp"
#include "various/memory/builders.hpp"
#include "various/pending_services.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace mem = various::memory;
namespace cm = fx::codebase_manager;
namespace ev = qel_functions::evaluation;
using V = Any0Variant;

namespace {

const Any0_& value_of(PyObject* self) { return sp::value_of(self); }
template <class L>
L layout_of(PyObject* self) {
    return *value_of(self).as<L>();
}

[[noreturn]] void raise_type_error(const std::string& text) { raise(PyExc_TypeError, text.c_str()); }

bool is_callable_kind(const Any0_& v) { return v.to_QelOp().has_value(); }

Array_ empty_array() { return mem::ArrayMut(mem::Shelf::Default).freeze(); }
Dict_ empty_dict() { return mem::DictMut(mem::Shelf::Default).freeze(); }

// A non-negative integer index; the argument error for `index` otherwise.
std::uint64_t index_argument(PyObject* key) {
    if (!PyLong_Check(key)) {
        PyErr_SetString(PyExc_TypeError, "an integer is required");
        raise_argument_error("index");
    }
    const unsigned long long n = PyLong_AsUnsignedLongLong(key);
    if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) raise_argument_error("index");
    return n;
}

// One whole value of the layout: the checked copy, and nothing after it.
template <V Layout>
PyRef whole_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    const ValueBytes bytes(reinterpret_cast<const std::uint8_t*>(x.data()), x.size());
    auto copy = sp::checked_copy_of(Layout, bytes);
    if (!copy) raise_value_error(copy.error());
    if (!copy->is_inline() && copy->to_bytes().size() != bytes.size())
        raise_value_error(fmt::format("{} claims {} bytes, received {}", copy->layout().name, copy->to_bytes().size(),
                                      bytes.size()));
    // A derived stream is a named root and at least one stage: readers rely on both.
    if (auto s = copy->as<StreamDerived_>()) {
        if (!stream_derived_root(*s)) raise_value_error("StreamDerived payload must begin with StreamNamed");
        if (stream_derived_stages(*s).empty()) raise_value_error("StreamDerived requires at least one QelOp term");
    }
    return into_py(*copy);
}

PyRef repr_slot(PyObject* self) { return sp::str_object(value_of(self).pretty_print(0, false).first); }

// The items of an iterable as values; ValueError with the first failure.
std::vector<Any0_> values_of_iterable(PyObject* v) {
    auto values = py_iterable_to_vec_of_enum(v);
    if (!values) raise_value_error(values.error());
    return std::move(*values);
}

PyRef sequence_getitem(PyObject* self, PyObject* key) {
    const std::uint64_t n = index_argument(key);
    auto e = sequence_nth(*value_of(self).ptr_to_data(), n);
    if (!e) raise(PyExc_IndexError, std::string(kIndexOutOfBounds).c_str());
    return into_py(*e);
}

PyRef sequence_iter_for_patching(PyObject* self, PyObject*) {
    return new_array_iterator_object("IteratorArray1", self, sequence_iter(*value_of(self).ptr_to_data()));
}

// An error value from the pipe operation is raised with its boxed display after a line break.
PyRef settle_result(const Any0_& result) {
    if (auto error = result.as<ErrorWithoutUID_>()) raise_value_error("\n" + error->fancy_format());
    return into_py(result);
}

template <V Layout>
void add_value_members(ClassKit& kit, const char* doc) {
    kit.doc(doc)
        .template hash<&sp::hash>()
        .template richcompare<&sp::encoding_equality_slot<Layout>>()
        .template repr<&repr_slot>();
}

template <V Layout>
void add_bytes_methods(ClassKit& kit) {
    kit.template method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .template method<&sp::size>("size", "size($self)\n--\n\n")
        .template static_method<&whole_from_bytes<Layout>>("from_bytes", "from_bytes(x)\n--\n\n");
}

// ---- QelOpChain_ ----------------------------------------------------------------------------

PyRef chain_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"v"};
    CallArguments a = bind_arguments("QelOpChain_", kParams, args, kwargs);
    const std::vector<Any0_> terms = values_of_iterable(a[0]);
    return sp::new_object(type, Any0_::from(qelop_chain_new(terms)));
}

PyRef chain_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (PyTuple_Size(args) != 1 || (kwargs && PyDict_Size(kwargs) != 0))
        raise_type_error("Currently calling a general QelOpChain is only supported for one positional argument.");
    auto input = py_to_qel_enum(PyTuple_GetItem(args, 0));
    if (!input) raise_type_error(input.error());
    auto result = cm::apply_qelop_chain(layout_of<QelOpChain_>(self), *input);
    if (!result) raise_value_error(result.error());
    return into_py(*result);
}

PyRef chain_or(PyObject* left, PyObject* right) {
    if (sp::is_instance_of(left, V::QelOpChain)) {
        auto other = py_to_qel_enum(right);
        if (!other) {
            PyErr_Clear();
            return not_implemented();
        }
        if (!is_callable_kind(*other)) return not_implemented();
        auto chain = cm::compose_qelops(*value_of(left).to_QelOp(), *other->to_QelOp());
        if (!chain) raise_value_error(chain.error());
        return into_py(Any0_::from(*chain));
    }
    const QelOpChain_ chain = layout_of<QelOpChain_>(right);
    auto other = py_to_qel_enum(left);
    if (!other) raise_value_error(other.error());
    if (is_callable_kind(*other)) {
        auto composed = cm::compose_qelops(*other->to_QelOp(), *value_of(right).to_QelOp());
        if (!composed) raise_value_error(composed.error());
        return into_py(Any0_::from(*composed));
    }
    if (auto ok = validate_for_pipeline(chain); !ok) raise_value_error(ok.error());
    if (auto lazy = other->as<LazyValue_>()) {
        auto combined = cm::combine_lazyval_qelopchain(*lazy, chain);
        if (!combined) raise_value_error(combined.error());
        return into_py(Any0_::from(*combined));
    }
    return into_py(Any0_::from(cm::combine_qelval_qelopchain(*other, chain)));
}

// ---- QelOpEmptyUID_ and QelOpEmptyHash_ -----------------------------------------------------

PyRef uid_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"uid"};
    CallArguments a = bind_arguments("QelOpEmptyUID_", kParams, args, kwargs);
    auto op = qelop_empty_uid_new(a.str(0));
    if (!op) raise_value_error(op.error());
    return sp::new_object(type, Any0_::from(*op));
}

PyRef hash_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"hash"};
    CallArguments a = bind_arguments("QelOpEmptyHash_", kParams, args, kwargs);
    auto op = qelop_empty_hash_new(a.str(0));
    if (!op) raise_value_error(op.error());
    return sp::new_object(type, Any0_::from(*op));
}

// Positional arguments only try the fast path first; a call it declines, or any call with
// keywords, goes through the codebase manager's full call.
PyRef uid_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    const QelOpEmptyUID_ op = layout_of<QelOpEmptyUID_>(self);
    std::vector<Any0_> values;
    for (Py_ssize_t i = 0; i < PyTuple_Size(args); ++i) {
        auto v = py_to_qel_enum(PyTuple_GetItem(args, i));
        if (!v) raise_value_error(v.error());
        values.push_back(*v);
    }
    const bool keywords = kwargs && PyDict_Size(kwargs) != 0;
    if (!keywords) {
        if (auto fast = cm::try_call_legacy_positional_handles(op, values)) {
            if (!*fast) raise_value_error(fast->error());
            return into_py(**fast);
        }
    }
    const Array_ array = mem::array_from_iter(values);
    Dict_ dict = empty_dict();
    if (keywords) {
        auto d = py_to_qel_enum(kwargs);
        if (!d) raise_value_error(d.error());
        auto narrowed = d->narrow<Dict_>();
        if (!narrowed) raise_value_error("keyword arguments did not convert to a Dict");
        dict = *narrowed;
    }
    auto result = cm::qelop_empty_uid_call_method(op, array, dict);
    if (!result) raise_value_error(result.error());
    return into_py(*result);
}

// Calling an op named by hash runs it through the second method engine, not built yet.
PyRef named_op_call(PyObject*, PyObject*, PyObject*) { not_yet_implemented(); }

PyRef uid_text(PyObject* self, PyObject*) { return sp::str_object(qelop_empty_uid_uid_text(layout_of<QelOpEmptyUID_>(self))); }
PyRef content_hash(PyObject* self, PyObject*) {
    return sp::str_object(qelop_empty_hash_hex(layout_of<QelOpEmptyHash_>(self)));
}

// Two ops answer square brackets with a dict of the constant 42 and the key.
PyRef uid_getitem(PyObject* self, PyObject* key) {
    static constexpr std::string_view kBracketOps[] = {"🧊-75521156acd55cae9d9d-547665765756754367657671",
                                                       "🧊-2b341abd907fdb4f9ce6-547665765756754367657671"};
    const QelOpEmptyUID_ op = layout_of<QelOpEmptyUID_>(self);
    bool accepted = false;
    for (std::string_view text : kBracketOps) {
        auto known = qelop_empty_uid_new(text);
        accepted = accepted || (known && known->bytes == op.bytes);
    }
    if (!accepted)
        raise_type_error(fmt::format("Square bracket syntax is not supported for QelOp '{}'", qelop_empty_uid_repr(op)));
    auto value = py_to_qel_enum(key);
    if (!value) raise_value_error(value.error());
    const Dict_ d = mem::DictMut(mem::Shelf::Default)
                        .insert(std::string_view("a"), std::int32_t{42})
                        .insert(std::string_view("args"), *value)
                        .freeze();
    return into_py(to_any0(d));
}

// x | op, with the op on the right: a chain for an op on the left, else a lazy value.
template <V Layout>
PyRef named_op_or(PyObject* left, PyObject* right) {
    if (!sp::is_instance_of(right, Layout)) return not_implemented();
    const Any0_ op = value_of(right);
    if (sp::is_instance_of(left, V::QelOpChain) || sp::is_instance_of(left, V::QelOpEmptyUID) ||
        sp::is_instance_of(left, V::QelOpEmptyHash) || sp::is_instance_of(left, V::QelOpSymbolic))
        return into_py(Any0_::from(ev::compose_qelop_any0_values(value_of(left), op)));
    if (sp::is_instance_of(left, V::LazyValue)) {
        auto combined = cm::combine_lazyval_qelopchain(layout_of<LazyValue_>(left), ev::prepare_pipeline_stage(*op.to_QelOp()));
        if (!combined) raise_value_error(combined.error());
        return into_py(Any0_::from(*combined));
    }
    auto value = py_to_qel_enum(left);
    if (!value) {
        PyErr_Clear();
        raise_type_error(fmt::format("Invalid argument type passed to ' x | {}': x must be of type QelOpChain, "
                                     "QelOpEmptyUID, QelOpEmptyHash, QelOpSymbolic",
                                     Layout == V::QelOpEmptyUID ? "QelOpEmptyUID" : "QelOpEmptyHash"));
    }
    return into_py(Any0_::from(cm::combine_qelval_qelopchain(*value, ev::prepare_pipeline_stage(*op.to_QelOp()))));
}

// ---- LazyValue_ -----------------------------------------------------------------------------

void print_line(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

PyRef lazy_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"v"};
    CallArguments a = bind_arguments("LazyValue_", kParams, args, kwargs);
    const std::vector<Any0_> values = values_of_iterable(a[0]);
    const LazyValue_ lazy = lazy_value_new(values);
    print_line(fmt::format("🌱 #new called: Created LazyValue at {}", fmt::ptr(lazy.ptr())));
    return sp::new_object(type, Any0_::from(lazy));
}

PyRef lazy_init_method(PyObject* self, PyObject*) {
    print_line("Python __init__ called");
    print_line(fmt::format("✅ __init__ called: Created LazyValue at {}", fmt::ptr(value_of(self).ptr_to_data().value_or(nullptr))));
    return none();
}

PyRef lazy_call(PyObject* self, PyObject*, PyObject*) {
    auto result = various::evaluate_lazy_value(layout_of<LazyValue_>(self));
    if (!result) raise_value_error(result.error());
    return into_py(*result);
}

int lazy_bool(PyObject* self) {
    auto result = various::evaluate_lazy_value(layout_of<LazyValue_>(self));
    if (result) {
        if (auto b = result->as<Bool_>()) return b->bytes[1] != 0;
    }
    raise_value_error("LazyValue did not evaluate to a Bool when __bool__ was called");
}

PyRef lazy_or(PyObject* left, PyObject* right) {
    if (!sp::is_instance_of(left, V::LazyValue)) return not_implemented();
    auto other = py_to_qel_enum(right);
    if (!other) {
        PyErr_Clear();
        return not_implemented();
    }
    if (!is_callable_kind(*other)) return not_implemented();
    auto stage = cm::prepare_qelop_for_pipeline(*other->to_QelOp(), empty_array(), empty_dict());
    if (!stage) raise_value_error(stage.error());
    auto combined = cm::combine_lazyval_qelopchain(layout_of<LazyValue_>(left), *stage);
    if (!combined) raise_value_error(combined.error());
    return into_py(Any0_::from(*combined));
}

PyRef lazy_iter_for_patching(PyObject*, PyObject*) {
    panic("not yet implemented: implement iteration over a LazyValue: this should return the same sequence as the "
          "collected value. But could also deal with infinite sequences.");
}

// ---- CollectingOp_ --------------------------------------------------------------------------

PyRef collecting_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"v"};
    CallArguments a = bind_arguments("CollectingOp_", kParams, args, kwargs);
    const std::vector<Any0_> values = values_of_iterable(a[0]);
    return sp::new_object(type, Any0_::from(collecting_op_new(values)));
}

// A malformed collecting op has no text form: ValueError with the reason.
PyRef collecting_repr(PyObject* self) {
    auto text = collecting_op_text(layout_of<CollectingOp_>(self), 0);
    if (!text) raise_value_error(text.error());
    return sp::str_object(*text);
}

PyRef collecting_or(PyObject* left, PyObject* right) {
    if (!sp::is_instance_of(right, V::CollectingOp)) return not_implemented();
    const CollectingOp_ op = layout_of<CollectingOp_>(right);
    auto prepend = [&](const QelOpChain_& chain) {
        auto combined = cm::combine_qelopchain_collectingop(chain, op);
        if (!combined) raise_value_error(combined.error());
        return into_py(Any0_::from(*combined));
    };
    if (sp::is_instance_of(left, V::QelOpChain)) return prepend(layout_of<QelOpChain_>(left));
    if (sp::is_instance_of(left, V::QelOpEmptyUID)) return prepend(ev::prepare_pipeline_stage(*value_of(left).to_QelOp()));
    if (sp::is_instance_of(left, V::QelOpSymbolic)) not_yet_implemented();
    if (sp::is_instance_of(left, V::LazyValue))
        return settle_result(ev::pipe_lazy_value_into_collecting_op(layout_of<LazyValue_>(left), op));
    auto value = py_to_qel_enum(left);
    if (!value) {
        PyErr_Clear();
        PyRef text = PyRef::checked(PyObject_Repr(left));
        Py_ssize_t n = 0;
        const char* p = PyUnicode_AsUTF8AndSize(text.get(), &n);
        if (!p) throw PythonErrorSet{};
        raise_type_error(fmt::format(
            "Invalid argument type passed to ' x | CollectingOp': it could not be converted to a QelValue: {}",
            std::string_view(p, static_cast<std::size_t>(n))));
    }
    return settle_result(ev::pipe_value_into_collecting_op(*value, op));
}

// ---- StreamNamed_ and StreamDerived_ --------------------------------------------------------

PyRef stream_named_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"uid"};
    CallArguments a = bind_arguments("StreamNamed_", kParams, args, kwargs);
    auto s = StreamNamed_::new_(a.str(0));
    if (!s) raise_value_error(s.error());
    return sp::new_object(type, Any0_::from(*s));
}

// The right operand of a stream's pipe as the chain of its stages.
QelOpChain_ qelop_chain_from_py(PyObject* other) {
    auto value = py_to_qel_enum(other);
    if (!value) PyErr_Clear();
    if (!value || !is_callable_kind(*value)) raise_value_error("Stream can only be piped into a QelOp");
    auto chain = cm::prepare_qelop_for_pipeline(*value->to_QelOp(), empty_array(), empty_dict());
    if (!chain) raise_value_error(chain.error());
    return *chain;
}

PyRef derived_from(const StreamNamed_& root, std::vector<Any0_> stages, const QelOpChain_& more) {
    for (const Any0_& t : qelop_chain_terms(more)) stages.push_back(t);
    auto s = stream_derived_new(root, stages);
    if (!s) raise_value_error(s.error());
    return into_py(Any0_::from(*s));
}

void refuse_subscribing_op(PyObject* other) {
    if (sp::is_instance_of(other, V::SubscribingOp))
        panic("not yet implemented: This will trigger the stream graph change in future!");
}

PyRef stream_named_or(PyObject* left, PyObject* right) {
    if (!sp::is_instance_of(left, V::StreamNamed)) return not_implemented();
    refuse_subscribing_op(right);
    return derived_from(layout_of<StreamNamed_>(left), {}, qelop_chain_from_py(right));
}

PyRef stream_derived_new_slot(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"root", "op_chain"};
    CallArguments a = bind_arguments("StreamDerived_", kParams, args, kwargs);
    const StreamNamed_ root = layout_of<StreamNamed_>(a.instance(0, value_class(V::StreamNamed)));
    const QelOpChain_ chain = layout_of<QelOpChain_>(a.instance(1, value_class(V::QelOpChain)));
    auto s = stream_derived_new(root, qelop_chain_terms(chain));
    if (!s) raise_value_error(s.error());
    return sp::new_object(type, Any0_::from(*s));
}

PyRef stream_derived_or(PyObject* left, PyObject* right) {
    if (!sp::is_instance_of(left, V::StreamDerived)) return not_implemented();
    refuse_subscribing_op(right);
    const StreamDerived_ s = layout_of<StreamDerived_>(left);
    const QelOpChain_ more = qelop_chain_from_py(right);
    auto root = stream_derived_root(s);
    if (!root) panic(root.error());
    return derived_from(*root, stream_derived_stages(s), more);
}

PyRef stream_derived_root_property(PyObject* self) {
    auto root = stream_derived_root(layout_of<StreamDerived_>(self));
    if (!root) panic(root.error());
    return into_py(Any0_::from(*root));
}

PyRef stream_derived_op_chain_property(PyObject* self) {
    return into_py(Any0_::from(stream_derived_op_chain(layout_of<StreamDerived_>(self))));
}

// ---- SubscribingOp_ ---------------------------------------------------------------------------

PyRef subscribing_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"v"};
    CallArguments a = bind_arguments("SubscribingOp_", kParams, args, kwargs);
    const std::vector<Any0_> terms = values_of_iterable(a[0]);
    return sp::new_object(type, Any0_::from(SubscribingOp_::new_(terms)));
}

// Past the last term is the index panic, not IndexError: the class reads its terms as a fixed
// pair.
PyRef subscribing_getitem(PyObject* self, PyObject* key) {
    return into_py(layout_of<SubscribingOp_>(self).nth(index_argument(key)));
}

// Only `op | subscribing op`: the op's stages go in front of the collected ones.
PyRef subscribing_or(PyObject* left, PyObject* right) {
    if (!sp::is_instance_of(right, V::SubscribingOp)) return not_implemented();
    const QelOpChain_ chain = qelop_chain_from_py(left);
    auto combined = layout_of<SubscribingOp_>(right).prepend_qelop_chain(chain);
    if (!combined) raise_value_error(combined.error());
    return into_py(Any0_::from(*combined));
}

}  // namespace

QEL_PY_CLASS(SubscribingOp_, kit) {
    add_value_members<V::SubscribingOp>(kit, "SubscribingOp_(v)\n--\n\n");
    kit.new_<&subscribing_new>()
        .getitem<&subscribing_getitem>()
        .slot(Py_nb_or, entry_pointer<&subscribing_or>());
    add_bytes_methods<V::SubscribingOp>(kit);
    kit.method<&sequence_iter_for_patching>("_iter_for_patching_", "_iter_for_patching_($self)\n--\n\n");
}

QEL_PY_CLASS(QelOpChain_, kit) {
    add_value_members<V::QelOpChain>(kit, "QelOpChain_(v)\n--\n\n");
    kit.new_<&chain_new>()
        .getitem<&sequence_getitem>()
        .call<&chain_call>()
        .slot(Py_nb_or, entry_pointer<&chain_or>());
    add_bytes_methods<V::QelOpChain>(kit);
    kit.method<&sequence_iter_for_patching>("_iter_for_patching_", "_iter_for_patching_($self)\n--\n\n");
}

QEL_PY_CLASS(QelOpEmptyUID_, kit) {
    add_value_members<V::QelOpEmptyUID>(kit, "QelOpEmptyUID_(uid)\n--\n\n");
    kit.new_<&uid_new>()
        .call<&uid_call>()
        .getitem<&uid_getitem>()
        .slot(Py_nb_or, entry_pointer<&named_op_or<V::QelOpEmptyUID>>());
    add_bytes_methods<V::QelOpEmptyUID>(kit);
    kit.method<&uid_text>("_uid", "_uid($self)\n--\n\n");
}

QEL_PY_CLASS(QelOpEmptyHash_, kit) {
    add_value_members<V::QelOpEmptyHash>(kit, "QelOpEmptyHash_(hash)\n--\n\n");
    kit.new_<&hash_new>().call<&named_op_call>().slot(Py_nb_or, entry_pointer<&named_op_or<V::QelOpEmptyHash>>());
    add_bytes_methods<V::QelOpEmptyHash>(kit);
    kit.method<&content_hash>("content_hash", "content_hash($self)\n--\n\n");
}

QEL_PY_CLASS(LazyValue_, kit) {
    add_value_members<V::LazyValue>(kit, "LazyValue_(v)\n--\n\n");
    kit.new_<&lazy_new>()
        .getitem<&sequence_getitem>()
        .slot(Py_nb_bool, entry_pointer<&lazy_bool>())
        .call<&lazy_call>()
        .slot(Py_nb_or, entry_pointer<&lazy_or>());
    add_bytes_methods<V::LazyValue>(kit);
    kit.method<&lazy_init_method>("__init__", "__init__($self)\n--\n\n")
        .method<&lazy_iter_for_patching>("_iter_for_patching_", "_iter_for_patching_($self)\n--\n\n");
}

QEL_PY_CLASS(CollectingOp_, kit) {
    kit.doc("CollectingOp_(v)\n--\n\n")
        .hash<&sp::hash>()
        .richcompare<&sp::encoding_equality_slot<V::CollectingOp>>()
        .repr<&collecting_repr>()
        .new_<&collecting_new>()
        .getitem<&sequence_getitem>()
        .slot(Py_nb_or, entry_pointer<&collecting_or>());
    add_bytes_methods<V::CollectingOp>(kit);
    kit.method<&sequence_iter_for_patching>("_iter_for_patching_", "_iter_for_patching_($self)\n--\n\n");
}

QEL_PY_CLASS(StreamNamed_, kit) {
    add_value_members<V::StreamNamed>(kit, "StreamNamed_(uid)\n--\n\n");
    kit.new_<&stream_named_new>().slot(Py_nb_or, entry_pointer<&stream_named_or>());
    add_bytes_methods<V::StreamNamed>(kit);
}

QEL_PY_CLASS(StreamDerived_, kit) {
    add_value_members<V::StreamDerived>(kit, "StreamDerived_(root, op_chain)\n--\n\n");
    kit.new_<&stream_derived_new_slot>().slot(Py_nb_or, entry_pointer<&stream_derived_or>());
    add_bytes_methods<V::StreamDerived>(kit);
    kit.property<&stream_derived_root_property>("root", "")
        .property<&stream_derived_op_chain_property>("op_chain", "");
}

}  // namespace qel::python
