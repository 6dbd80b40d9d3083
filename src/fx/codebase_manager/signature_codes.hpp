#pragma once
// The signature code store: each signature of the compiled code base (the two-element array
// [parameter types, result type], compared by its encoded bytes) to its code. It is built on
// first use from the catalogue, in code order, and never grows: adapters exist only for the
// catalogue's codes, so a code is never made up at run time.
#include <cstdint>
#include <expected>

#include "fx/dbms/dict_database.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

// The store's database (one UInt64 code per signature, 1 MiB of room beyond them).
dbms::DictDatabase& runtime_signature_encoding_db();

// The signature of a catalogue code, on the calling thread's shelf.
layout_types::Array_ signature_of_code(std::uint32_t code);

// The code of a signature, or an error value: "KeyNotFound" ("what": "Signature <printed> not
// found in encoding database") for a signature the store lacks, "UnexpectedValueType" for a
// stored value that is no integer of 0 to 2^64 - 1 (the low 32 bits of one are the code).
std::expected<std::uint32_t, layout_types::Any0_> get_or_create_fn_signature_encoding(const layout_types::Array_& signature);

}  // namespace qel::fx::codebase_manager
