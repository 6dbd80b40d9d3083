// The string-pattern classes: Sequence_, Subsequence_, Repeated_, BoundedBy_, FindFirst_,
// Masked_ and EachLineStartsWith_, and the reserved patterns whose matching is not defined, which
// can be held, sized and compared but not built, printed or taken apart. Also the hook through
// which a sequence's part transform (a Python callable) is called from the core.
#include "layout_types/string_patterns.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/gil.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace lt = layout_types;
namespace sp = scalar_protocol;
namespace tp = type_protocol;

namespace {

template <class L>
L layout_of(PyObject* self) {
    return *sp::value_of(self).as<L>();
}

// A value read from the bytes of `self` at an offset, copied, as the object of its own class.
template <class L>
PyRef value_at(PyObject* self, std::size_t offset) {
    return into_py(lt::qel_value_from_pointer(layout_of<L>(self).ptr() + offset));
}

// ---- Sequence_ and Subsequence_ ----------------------------------------------------------------

PyRef sequence_inner_array(PyObject* self, PyObject*) { return value_at<lt::Sequence_>(self, 2); }
PyRef subsequence_inner_array(PyObject* self, PyObject*) { return value_at<lt::Subsequence_>(self, 2); }

// ---- Repeated_ and Masked_ ---------------------------------------------------------------------

PyRef repeated_inner_type(PyObject* self, PyObject*) { return value_at<lt::Repeated_>(self, 8); }

PyRef repeated_quantity_constraint(PyObject* self, PyObject*) {
    auto c = layout_of<lt::Repeated_>(self).quantity_constraint();
    if (!c) return PyRef::borrow(Py_None);
    return into_py(lt::qel_value_from_pointer(c->to_bytes().data()));
}

PyRef masked_inner_type(PyObject* self, PyObject*) {
    return into_py(lt::qel_value_from_pointer(layout_of<lt::Masked_>(self).inner_type_no_copy().to_bytes().data()));
}

PyRef masked_masking_type(PyObject* self, PyObject*) {
    return into_py(lt::qel_value_from_pointer(layout_of<lt::Masked_>(self).masking_type_no_copy().to_bytes().data()));
}

// ---- BoundedBy_, FindFirst_, EachLineStartsWith_ ------------------------------------------------

Any0_ converted(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) raise_value_error(v.error());
    return *v;
}

PyRef bounded_by_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"lo", "hi"};
    CallArguments a = bind_arguments("BoundedBy_", kParams, args, kwargs);
    constexpr const char* kNotText = "Conversion of input argument to BoundedBy_ ctor to String_ failed";
    const Any0_ lo = converted(a[0]);
    const Any0_ hi = converted(a[1]);
    auto lo_text = lo.narrow<lt::String_>();
    auto hi_text = hi.narrow<lt::String_>();
    if (!lo_text || !hi_text) raise_value_error(kNotText);
    auto made = lt::BoundedBy_::new_(lo_text->as_str(), hi_text->as_str());
    if (!made) {
        // The error value itself is the exception's argument.
        PyRef e = into_py(made.error());
        PyErr_SetObject(PyExc_ValueError, e.get());
        throw PythonErrorSet{};
    }
    return tp::new_object(type, Any0_::from(*made));
}

PyRef bounded_by_inner_values(PyObject* self, PyObject*) { return value_at<lt::BoundedBy_>(self, 2); }

PyRef find_first_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"s"};
    CallArguments a = bind_arguments("FindFirst_", kParams, args, kwargs);
    auto inner = converted(a[0]).to_Type();
    if (!inner) raise_value_error("'FindFirst' constructor must be called with a Type as an argument");
    return tp::new_object(type, Any0_::from(lt::FindFirst_::new_(*inner)));
}

PyRef find_first_inner_value(PyObject* self, PyObject*) { return value_at<lt::FindFirst_>(self, 2); }

PyRef each_line_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"s"};
    CallArguments a = bind_arguments("EachLineStartsWith_", kParams, args, kwargs);
    auto prefix = converted(a[0]).narrow<lt::String_>();
    if (!prefix) raise_value_error("Conversion of input argument to EachLineStartsWith_ ctor to String_ failed");
    return tp::new_object(type, Any0_::from(lt::EachLineStartsWith_::new_(prefix->as_str())));
}

PyRef each_line_inner_value(PyObject* self, PyObject*) { return value_at<lt::EachLineStartsWith_>(self, 2); }

// ---- The reserved patterns ---------------------------------------------------------------------

// The argument is checked as for any constructor; building one is not defined.
template <const char* Name>
PyRef reserved_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"s"};
    (void)bind_arguments(Name, kParams, args, kwargs);
    not_yet_implemented();
}

PyRef reserved_inner_value(PyObject*, PyObject*) { not_yet_implemented(); }

template <class L, const char* Name>
void reserved_class(ClassKit& kit) {
    tp::add_type_class_members<L, &sp::from_bytes<L::kVariant>>(kit);
    kit.doc(std::string(Name) + "(s)\n--\n\n");
    kit.template new_<&reserved_new<Name>>();
    kit.method<&reserved_inner_value>("inner_value", "inner_value($self)\n--\n\n");
}

constexpr char kTemplated[] = "Templated_";
constexpr char kOptional[] = "Optional_";
constexpr char kFirstToSucceed[] = "FirstToSucceed_";
constexpr char kJoined[] = "Joined_";
constexpr char kStartsWith[] = "StartsWith_";
constexpr char kEndsWith[] = "EndsWith_";
constexpr char kHexString[] = "HexString_";
constexpr char kSpaces[] = "Spaces_";
constexpr char kSpacesOrNewlines[] = "SpacesOrNewlines_";

// ---- Part transforms ---------------------------------------------------------------------------

// Calls the transform with the value, under the interpreter lock whoever the caller is. Whatever
// goes wrong (a raised exception, a result that does not convert) is a failure, not a raise.
std::expected<Any0_, std::string> call_transform(const Any0_& value, const Any0_& transform) {
    gil::Acquire lock;
    gil::Held held;
    try {
        PyRef callable = into_py(transform);
        PyRef argument = into_py(value);
        PyRef result = PyRef::steal(PyObject_CallFunctionObjArgs(callable.get(), argument.get(), nullptr));
        if (!result) return std::unexpected(take_python_error_text());
        // The result object goes away here; its value must not read the object's own block.
        return py_to_qel_enum_detached(result.get());
    } catch (const PythonErrorSet&) {
        return std::unexpected(take_python_error_text());
    }
}

const bool g_transform_hook_installed = [] {
    lt::install_transform_hook(&call_transform);
    return true;
}();

}  // namespace

QEL_PY_CLASS(Sequence_, kit) {
    tp::add_type_class_members<lt::Sequence_, &sp::from_bytes<Any0Variant::Sequence>>(kit);
    kit.no_constructor().method<&sequence_inner_array>("inner_array", "inner_array($self)\n--\n\n");
}

QEL_PY_CLASS(Subsequence_, kit) {
    tp::add_type_class_members<lt::Subsequence_, &sp::from_bytes<Any0Variant::Subsequence>>(kit);
    kit.no_constructor().method<&subsequence_inner_array>("inner_array", "inner_array($self)\n--\n\n");
}

QEL_PY_CLASS(Repeated_, kit) {
    tp::add_type_class_members<lt::Repeated_, &sp::from_bytes<Any0Variant::Repeated>>(kit);
    kit.no_constructor()
        .method<&repeated_inner_type>("inner_type", "inner_type($self)\n--\n\n")
        .method<&repeated_quantity_constraint>("quantity_constraint", "quantity_constraint($self)\n--\n\n");
}

QEL_PY_CLASS(Masked_, kit) {
    tp::add_type_class_members<lt::Masked_, &sp::from_bytes<Any0Variant::Masked>>(kit);
    kit.no_constructor()
        .method<&masked_inner_type>("inner_type", "inner_type($self)\n--\n\n")
        .method<&masked_masking_type>("masking_type", "masking_type($self)\n--\n\n");
}

QEL_PY_CLASS(BoundedBy_, kit) {
    tp::add_type_class_members<lt::BoundedBy_, &sp::from_bytes<Any0Variant::BoundedBy>>(kit);
    kit.doc("BoundedBy_(lo, hi)\n--\n\n")
        .new_<&bounded_by_new>()
        .method<&bounded_by_inner_values>("inner_values", "inner_values($self)\n--\n\n");
}

QEL_PY_CLASS(FindFirst_, kit) {
    tp::add_type_class_members<lt::FindFirst_, &sp::from_bytes<Any0Variant::FindFirst>>(kit);
    kit.doc("FindFirst_(s)\n--\n\n")
        .new_<&find_first_new>()
        .method<&find_first_inner_value>("inner_value", "inner_value($self)\n--\n\n");
}

QEL_PY_CLASS(EachLineStartsWith_, kit) {
    tp::add_type_class_members<lt::EachLineStartsWith_, &sp::from_bytes<Any0Variant::EachLineStartsWith>>(kit);
    kit.doc("EachLineStartsWith_(s)\n--\n\n")
        .new_<&each_line_new>()
        .method<&each_line_inner_value>("inner_value", "inner_value($self)\n--\n\n");
}

QEL_PY_CLASS(Templated_, kit) { reserved_class<lt::Templated_, kTemplated>(kit); }
QEL_PY_CLASS(Optional_, kit) { reserved_class<lt::Optional_, kOptional>(kit); }
QEL_PY_CLASS(FirstToSucceed_, kit) { reserved_class<lt::FirstToSucceed_, kFirstToSucceed>(kit); }
QEL_PY_CLASS(Joined_, kit) { reserved_class<lt::Joined_, kJoined>(kit); }
QEL_PY_CLASS(StartsWith_, kit) { reserved_class<lt::StartsWith_, kStartsWith>(kit); }
QEL_PY_CLASS(EndsWith_, kit) { reserved_class<lt::EndsWith_, kEndsWith>(kit); }
QEL_PY_CLASS(HexString_, kit) { reserved_class<lt::HexString_, kHexString>(kit); }
QEL_PY_CLASS(Spaces_, kit) { reserved_class<lt::Spaces_, kSpaces>(kit); }
QEL_PY_CLASS(SpacesOrNewlines_, kit) { reserved_class<lt::SpacesOrNewlines_, kSpacesOrNewlines>(kit); }

}  // namespace qel::python
