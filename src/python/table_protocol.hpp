#pragma once
// What every table and graph class shares: size, to_bytes, the checked from_bytes, the hash
// (SipHash-1-3 of the size and the encoding, never -1) and == / != over the encodings with
// objects of the same class (other classes and the order comparisons answer NotImplemented, so
// `<` raises the interpreter's TypeError). `class_doc` is the class name followed by the
// constructor's text signature, "\n--\n\n" and nothing more; a class without a constructor
// passes its bare name and the same ending.
#include "python/scalar_protocol.hpp"

namespace qel::python::table_protocol {

template <layout_types::Any0Variant V>
void add(ClassKit& kit, const char* class_doc) {
    scalar_protocol::add_common_members<V>(kit, class_doc);
    kit.template richcompare<&scalar_protocol::encoding_equality_slot<V>>();
}

}  // namespace qel::python::table_protocol
