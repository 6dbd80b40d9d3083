#pragma once
// The content store: second-generation code records, each under a key computed from its own
// content, so the same record has the same name wherever it is stored. Function definitions
// ("FunctionDefinition") are keyed by the hash QelOp of their typed Merkle hash; method
// implementations ("MethodDefinitionPython", "MethodDefinitionRust", "MethodDefinition") and
// coupled-methods modules ("CoupledMethodsModule") by their Merkle reference (header 87, kind
// byte 1, the record's entity type token, the hash), so a key tells the kind of record it names.
//
// The store is a process-wide dictionary database created on first use, empty (no records are
// baked into this build), with 2 MiB of room; records live until the process ends and a key
// once stored keeps its first record.
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <string_view>

#include "fx/dbms/dict_database.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager_v2 {

dbms::DictDatabase& content_store();

// The record's key: its hash QelOp. A database that refuses the pair answers its failure text.
std::expected<layout_types::QelOpEmptyHash_, std::string> insert_function_spec(const layout_types::Entity_& record);
// Stores the pair unless the key is present.
std::expected<void, std::string> insert(const layout_types::MerkleHash_& key, const layout_types::Entity_& record);
// The stored record under a key (copied onto the calling thread's shelf), or none.
std::optional<layout_types::Any0_> get(const layout_types::Any0_& key);

// A Dict3 of the records whose value is an entity with fields without identity of one of the
// given types, in stored order. A type name the type store cannot give a token for matches
// nothing: no record of it can have been stored.
layout_types::Any0_ snapshot(std::initializer_list<std::string_view> type_names);
layout_types::Any0_ function_spec_snapshot();
layout_types::Any0_ method_implementation_snapshot();
layout_types::Any0_ coupled_methods_module_snapshot();

}  // namespace qel::fx::codebase_manager_v2
