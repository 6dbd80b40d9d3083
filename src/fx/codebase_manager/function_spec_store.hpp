#pragma once
// The legacy function specification store: a function's key (the "FunctionDefinition" entity
// snapshot of its UID) to its array of method specifications, each a dict {"signature": [{"name",
// "type"}...], "return_type": type, "method": "MethodDefinition" snapshot}, in the order a call
// tries them. It starts from the specifications of the compiled methods (built from the
// generated descriptors on first use) and grows by merges and inserts; nothing is written back.
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "fx/dbms/dict_database.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

// Raised by one after every successful merge and insert; caches built from the store compare it.
std::uint64_t function_spec_revision() noexcept;

// The store's database, created on first use (the generated specifications plus 4 MiB of room).
dbms::DictDatabase& function_specification_store();

// The function specification under the key, copied onto the calling thread's shelf; the failure
// text "Key not found in function specification store: <printed key>" when the key is absent or
// its value is no array.
std::expected<layout_types::Array_, std::string> get_from_function_spec_store(const layout_types::EntitySnapshot_& key);
// The stored encoding under a key, whatever its kind.
std::optional<std::vector<std::uint8_t>> function_spec_bytes(const std::array<std::uint8_t, 28>& key);

// Every pair of `other` in one batch, then the revision. A refused batch panics
// "Failed to merge legacy function specifications" with the database's error.
void merge_into_function_spec_store(const layout_types::Dict_& other);
// One pair, then the revision; a refusal panics "Failed to insert a legacy function specification".
void insert_into_function_spec_store(const layout_types::EntitySnapshot_& key, const layout_types::Any0_& value);

// The type value a kind is stored as: `Any`, a named union constant or one layout type.
layout_types::Any0_ kind_type(KindRef kind);

// The key of a function: header 34, the token of "FunctionDefinition", the 22-byte UID.
std::array<std::uint8_t, 28> function_key(const std::array<std::uint8_t, 22>& uid);

}  // namespace qel::fx::codebase_manager
