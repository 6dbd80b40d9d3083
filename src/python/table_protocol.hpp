#pragma once
// What every table and graph class shares: size, to_bytes, the checked from_bytes, the hash
// (SipHash-1-3 of the size and the encoding, never -1) and == / != over the encodings with
// objects of the same class (other classes and the order comparisons answer NotImplemented, so
// `<` raises the interpreter's TypeError).
//
// The class documentation is made from the class name and the constructor's text signature
// alone ("TX_(uid)\n--\n\n"), so that the interpreter shows the signature and no docstring; a
// class without a signature has no documentation at all.
#include <string>

#include "python/scalar_protocol.hpp"

namespace qel::python::table_protocol {

inline std::string class_doc(const char* class_name, const char* signature) {
    if (!signature) return {};
    return std::string(class_name) + signature + "\n--\n\n";
}

template <layout_types::Any0Variant V>
void add(ClassKit& kit, const char* class_name, const char* signature) {
    const std::string doc = class_doc(class_name, signature);
    scalar_protocol::add_common_members<V>(kit, doc.c_str());
    kit.template richcompare<&scalar_protocol::encoding_equality_slot<V>>();
}

}  // namespace qel::python::table_protocol
