// Set1_ and Set2_: sets as Python sees them. Sets are made by conversion (a Python set) and by
// the operations, never by calling the class; == and != compare by meaning, so a Set1 and a Set2
// with the same elements are equal although their hashes (over the encodings) differ.
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "python/class_kit.hpp"
#include "python/classes/array_iterator_objects.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;

namespace {

Set_ set_of(PyObject* self) { return *sp::value_of(self).narrow<Set_>(); }

// The payload of the set: its elements (and any filler blocks) one after another.
std::pair<const std::uint8_t*, const std::uint8_t*> payload_of(PyObject* self) {
    const Set_ set = set_of(self);
    const std::uint8_t* p = stored_address(set.payload.data());
    const bool short_form = set.which() == SetMember::Set1;
    const std::uint8_t* begin = p + (short_form ? 2 : 9);
    return {begin, begin + (short_form ? p[1] : read_le_u64(p + 1))};
}

Py_ssize_t set_len(PyObject* self) {
    const auto [begin, end] = payload_of(self);
    IteratorArrayPtr it(begin, end);
    Py_ssize_t n = 0;
    while (it.next()) ++n;
    return n;
}

PyRef set_iter_for_patching(PyObject* self, PyObject*) {
    const auto [begin, end] = payload_of(self);
    return new_array_iterator_object("IteratorArray1", self, ArrayIterator::contiguous(begin, end));
}

PyRef set_repr(PyObject* self) { return sp::str_object(set_of(self).debug_text()); }

template <Any0Variant V>
void define_set_class(ClassKit& kit) {
    // An operand that does not convert is refused as the other containers refuse it.
    sp::add_common<V, sp::OnConversionFailure::ValueError>(kit, "");
    kit.no_constructor()
        .repr<&set_repr>()
        .length<&set_len>()
        .method<&set_iter_for_patching>("_iter_for_patching_", "_iter_for_patching_($self)\n--\n\n");
}

}  // namespace

QEL_PY_CLASS(Set1_, kit) { define_set_class<Any0Variant::Set1>(kit); }
QEL_PY_CLASS(Set2_, kit) { define_set_class<Any0Variant::Set2>(kit); }

}  // namespace qel::python
