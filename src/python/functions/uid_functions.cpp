// parse_platonic_uid and parse_snapshot_uid: UID texts to their byte forms.
#include "layout_types/uids.hpp"
#include "python/functions.hpp"

namespace qel::python {
namespace {

PyRef bytes_object(const std::uint8_t* p, std::size_t n) {
    return PyRef::checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(p), static_cast<Py_ssize_t>(n)));
}

[[noreturn]] void value_error(const std::string& text) {
    PyErr_SetString(PyExc_ValueError, text.c_str());
    throw PythonErrorSet{};
}

}  // namespace

QEL_PY_FUNCTION(parse_platonic_uid, "parse_platonic_uid", module, args) {
    auto uid = layout_types::PlatonicUID_::new_(args.str(0));
    if (!uid) value_error(uid.error());
    return bytes_object(uid->bytes.data(), uid->bytes.size());
}

QEL_PY_FUNCTION(parse_snapshot_uid, "parse_snapshot_uid", module, args) {
    auto uid = layout_types::SnapshotUID_::new_(args.str(0));
    if (!uid) value_error(uid.error());
    return bytes_object(uid->bytes.data(), uid->bytes.size());
}

}  // namespace qel::python
