// Value_: a value that carries one complete encoding of any other value as its content.
#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/hashing.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "various/memory/write.hpp"

namespace qel::python {

using layout_types::Any0_;
namespace mem = various::memory;

namespace {

constexpr std::uint64_t kMaxContent = (std::uint64_t{1} << 48) - 1;

// Header 6/13, the content length as u48, then the content.
Any0_ new_value_wrapper(layout_types::ValueBytes content) {
    if (content.size() > kMaxContent) qel::panic("Value content exceeds UInt48 capacity");
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, layout_types::HeaderCode2::Value);
    std::uint64_t n = content.size();
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&n), 6));
    bc = mem::write_raw(bc, content);
    mem::finalize_allocation(bc);
    return layout_types::qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start));
}

const Any0_& self_value(PyObject* self) { return reinterpret_cast<ValueObject*>(self)->value; }

PyRef value_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"content"};
    CallArguments a = bind_arguments("Value_", kParams, args, kwargs);
    Any0_ content = extract_value(a[0]);
    return new_value_object(type, new_value_wrapper(content.to_bytes()));
}

PyRef value_size(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromUnsignedLongLong(self_value(self).to_bytes().size()));
}

PyRef value_to_bytes(PyObject* self, PyObject*) {
    auto b = self_value(self).to_bytes();
    return PyRef::checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(b.data()), static_cast<Py_ssize_t>(b.size())));
}

// Copies the bytes unchanged; they must hold one wrapper whose length field matches what follows,
// which is checked here so that nothing reads beyond the copy.
PyRef value_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    const auto* p = reinterpret_cast<const std::uint8_t*>(x.data());
    if (x.size() < 8 || p[0] != 6 || p[1] != 13 || layout_types::read_le_u48(p + 2) != x.size() - 8)
        raise_value_error("Value_.from_bytes expects the bytes of exactly one Value_");
    if (layout_types::checked_nested_sizes({p + 8, x.size() - 8}) != x.size() - 8)
        raise_value_error("Value_.from_bytes: the content is not one complete value");
    auto v = scalar_protocol::checked_copy_of(layout_types::Any0Variant::Value, {p, x.size()});
    if (!v) raise_value_error(v.error());
    return into_py(*v);
}

PyRef value_content(PyObject* self) {
    const std::uint8_t* p = *self_value(self).ptr_to_data();
    return into_py(layout_types::qel_value_from_pointer(p + 8));
}

Py_hash_t value_hash(PyObject* self) {
    auto h = static_cast<Py_hash_t>(layout_types::qel_hash(self_value(self)));
    return h == -1 ? -2 : h;
}

PyRef value_richcompare(PyObject* self, PyObject* other, int op) {
    if ((op != Py_EQ && op != Py_NE) || !PyObject_TypeCheck(other, value_class(layout_types::Any0Variant::Value)))
        return not_implemented();
    auto a = self_value(self).to_bytes(), b = self_value(other).to_bytes();
    bool equal = a.data() == b.data() || (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0);
    return PyRef::borrow((equal == (op == Py_EQ)) ? Py_True : Py_False);
}

PyRef value_repr(PyObject* self) {
    const std::uint8_t* p = *self_value(self).ptr_to_data();
    // The content is read in place: copying it would copy every deeper level's rest again.
    std::string text = "Value(" + layout_types::pretty_print_form(layout_types::qel_value_from_pointer_no_copy(p + 8)) + ")";
    return PyRef::checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

}  // namespace

QEL_PY_CLASS(Value_, kit) {
    kit.doc("Value_(content)\n--\n\n")
        .new_<&value_new>()
        .repr<&value_repr>()
        .hash<&value_hash>()
        .richcompare<&value_richcompare>()
        .method<&value_size>("size", "size($self)\n--\n\n")
        .method<&value_to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<&value_from_bytes>("from_bytes", "from_bytes(x)\n--\n\n")
        .property<&value_content>("content", nullptr);
}

}  // namespace qel::python
