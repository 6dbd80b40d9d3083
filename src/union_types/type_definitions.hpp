#pragma once
// The named types: process-wide `Type_` constants for the named unions of layout types ("Int",
// "String", "Any", ...) and the UID text types (`UID`, `SnapshotUID`, `AnyUID`).
//
// Each encoding is made once, on the first use of its constant, into storage that lives as long
// as the process; every constant then refers to it in place (marker 255 and the address), so
// any thread may use it and nothing is ever written on a shelf.
#include <cstdint>
#include <span>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::union_types {

using layout_types::Type_;

// The 21 constants. The first 18 follow the order of `kNamedUnions`.
enum class NamedType : std::uint8_t {
    Int, Float, QelString, Bytes, Array, Set, Dict, Graph, QelOp, Stream, Signal, Error, Entity,
    Type, Image, Sound, Video, Any, UID, SnapshotUID, AnyUID,
};
inline constexpr std::size_t kNamedTypeCount = 21;

const Type_& named_type(NamedType which);
// The constant's encoding (the bytes the `Type_` refers to).
std::span<const std::uint8_t> named_type_bytes(NamedType which);
// The constant's name as the text forms print it ("String" for `QelString`).
std::string_view named_type_text(NamedType which);

inline const Type_& Int() { return named_type(NamedType::Int); }
inline const Type_& Float() { return named_type(NamedType::Float); }
inline const Type_& QelString() { return named_type(NamedType::QelString); }
inline const Type_& Bytes() { return named_type(NamedType::Bytes); }
inline const Type_& Array() { return named_type(NamedType::Array); }
inline const Type_& Set() { return named_type(NamedType::Set); }
inline const Type_& Dict() { return named_type(NamedType::Dict); }
inline const Type_& Graph() { return named_type(NamedType::Graph); }
inline const Type_& QelOp() { return named_type(NamedType::QelOp); }
inline const Type_& Stream() { return named_type(NamedType::Stream); }
inline const Type_& Signal() { return named_type(NamedType::Signal); }
inline const Type_& Error() { return named_type(NamedType::Error); }
inline const Type_& Entity() { return named_type(NamedType::Entity); }
inline const Type_& Type() { return named_type(NamedType::Type); }
inline const Type_& Image() { return named_type(NamedType::Image); }
inline const Type_& Sound() { return named_type(NamedType::Sound); }
inline const Type_& Video() { return named_type(NamedType::Video); }
inline const Type_& Any() { return named_type(NamedType::Any); }
inline const Type_& UID() { return named_type(NamedType::UID); }
inline const Type_& SnapshotUID() { return named_type(NamedType::SnapshotUID); }
inline const Type_& AnyUID() { return named_type(NamedType::AnyUID); }

// The method UIDs (platonic, 20 hex digits) of the operations the UID predicates call.
inline constexpr std::string_view kStringLengthOpUid = "f796fd5efcb8efe7fd1c";
inline constexpr std::string_view kStartsWithOpUid = "0f0a99aac40db1ac89a5";
inline constexpr std::string_view kSkipOpUid = "73c7ccfdb2af603b4f90";
inline constexpr std::string_view kSliceOpUid = "9c6e7da31a48a2604895";
inline constexpr std::string_view kIsHexOpUid = "e6b445d15ec2f55aee43";

}  // namespace qel::union_types
