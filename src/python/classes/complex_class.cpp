// ComplexFloat64_: a complex number of two doubles held inline, every bit pattern kept. Equal by
// meaning like the other numbers (a complex value only to the identical encoding); its operators
// are the arithmetic operations, and an ordering fails in the ordering operation, which orders
// no complex value.
#include "layout_types/complex_float64.hpp"

#include "python/arithmetic_slots.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::ComplexFloat64_;
namespace sp = scalar_protocol;

namespace {

ComplexFloat64_ complex_of(PyObject* self) { return *sp::value_of(self).as<ComplexFloat64_>(); }

// The interpreter's float conversion; its error unchanged.
double float_of(PyObject* o) {
    const double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) throw PythonErrorSet{};
    return v;
}

// An absent argument and None are alike. Without `real` the value is 0+0j and `imag` is not
// looked at; with `real`, `imag` (converted first) is added to real's own imaginary part.
PyRef complex_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* kParams[] = {"real", "imag", nullptr};
    PyObject* real = nullptr;
    PyObject* imag = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OO:ComplexFloat64_", const_cast<char**>(kParams), &real, &imag))
        throw PythonErrorSet{};
    double re = 0.0, im = 0.0;
    if (real && real != Py_None) {
        if (imag && imag != Py_None) im = float_of(imag);
        if (sp::is_instance_of(real, Any0Variant::ComplexFloat64)) {
            const ComplexFloat64_ c = complex_of(real);
            re = c.real();
            im += c.imag();
        } else if (PyComplex_Check(real)) {
            re = PyComplex_RealAsDouble(real);
            im += PyComplex_ImagAsDouble(real);
        } else {
            re = float_of(real);
        }
    }
    return sp::new_object(type, Any0_::from(ComplexFloat64_::from_parts(re, im)));
}

PyRef complex_repr(PyObject* self) { return sp::str_object(complex_of(self).pretty_print()); }

PyRef complex_real(PyObject* self) { return PyRef::checked(PyFloat_FromDouble(complex_of(self).real())); }
PyRef complex_imag(PyObject* self) { return PyRef::checked(PyFloat_FromDouble(complex_of(self).imag())); }

PyRef complex_complex(PyObject* self, PyObject*) {
    const ComplexFloat64_ c = complex_of(self);
    return PyRef::checked(PyComplex_FromDoubles(c.real(), c.imag()));
}

}  // namespace

QEL_PY_CLASS(ComplexFloat64_, kit) {
    sp::add_common_members<Any0Variant::ComplexFloat64>(kit, "ComplexFloat64_(real=None, imag=None)\n--\n\n");
    kit.richcompare<&arithmetic_slots::numeric_comparison_slot>();
    arithmetic_slots::add_number_slots<Any0Variant::ComplexFloat64>(kit);
    kit.new_<&complex_new>()
        .repr<&complex_repr>()
        .str<&complex_repr>()
        .property<&complex_real>("real", nullptr)
        .property<&complex_imag>("imag", nullptr)
        .method<&complex_complex>("__complex__", "__complex__($self)\n--\n\n");
}

}  // namespace qel::python
