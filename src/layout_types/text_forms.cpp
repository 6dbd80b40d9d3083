#include "layout_types/text_forms.hpp"
#include "layout_types/pipeline_values.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/container_text_forms.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/graph1.hpp"
#include "layout_types/error_text_forms.hpp"
#include "layout_types/media_values.hpp"
#include "layout_types/multi_index_table.hpp"
#include "layout_types/entity_store.hpp"
#include "layout_types/entity_table.hpp"
#include "layout_types/uid_handles.hpp"

namespace qel::layout_types {

namespace {

using Pretty = std::pair<std::string, bool>;
using V = Any0Variant;

template <class T>
T read_payload(const Any0_& v) {
    T x;
    std::memcpy(&x, v.handle.data() + 1, sizeof x);
    return x;
}

[[noreturn]] void not_yet_implemented() { panic("not yet implemented"); }

template <class L>
const std::uint8_t* pointer_of(const Any0_& v) {
    return v.as<L>()->ptr();
}

// The string layouts print through the string union, always reporting one line.
Pretty string_form(const Any0_& v, std::size_t depth) {
    auto s = v.narrow<String_>();
    return {s->pretty_print(depth, false).first, false};
}

// The layouts whose pretty form is available; nothing for the others.
std::optional<Pretty> own_pretty_form(const Any0_& v, std::size_t depth, bool multiline) {
    switch (v.variant()) {
    case V::Nil: return Pretty{"nil", false};
    case V::Bool: return Pretty{bool_text(*v.as<Bool_>()), false};
    case V::Int8:
    case V::Int32:
    case V::Int64:
    case V::Int128:
    case V::UInt8:
    case V::UInt32:
    case V::UInt64: return Pretty{integer_text(v), false};
    case V::Float64: return Pretty{float64_text(read_payload<double>(v)), false};
    case V::Float32: return Pretty{float32_text(read_payload<float>(v)), false};
    case V::CivilTime: return v.as<CivilTime_>()->pretty_print();
    case V::Time: return Pretty{v.as<Time_>()->pretty_print(), false};
    case V::Date: return Pretty{v.as<Date_>()->pretty_print(), false};
    case V::ComplexFloat64: return Pretty{v.as<ComplexFloat64_>()->pretty_print(), false};
    case V::Decimal: return Pretty{v.as<Decimal_>()->pretty_print(), false};
    case V::StringShort:
    case V::StringMedium:
    case V::StringLong: return string_form(v, depth);
    case V::BytesShort: return v.as<BytesShort_>()->pretty_print(depth, multiline);
    case V::BytesMedium: return v.as<BytesMedium_>()->pretty_print(depth, multiline);
    case V::BytesLong: return v.as<BytesLong_>()->pretty_print(depth, multiline);
    case V::LayoutTypeHeader1Byte: return v.as<LayoutTypeHeader1Byte_>()->pretty_print(depth, multiline);
    case V::LayoutTypeHeader2Byte: return v.as<LayoutTypeHeader2Byte_>()->pretty_print(depth, multiline);
    case V::UnionType: return v.as<UnionType_>()->pretty_print(depth, multiline);
    case V::IntersectionType: return v.as<IntersectionType_>()->pretty_print(depth, multiline);
    case V::ComplementType: return v.as<ComplementType_>()->pretty_print(depth, multiline);
    case V::ErrorType: return v.as<ErrorType_>()->pretty_print(depth, multiline);
    case V::FXType: return v.as<FXType_>()->pretty_print(depth, multiline);
    case V::FXInstance: return v.as<FXInstance_>()->pretty_print(depth, multiline);
    case V::SymbolicExpression: return v.as<SymbolicExpression_>()->pretty_print(depth, multiline);
    case V::ZExpression: return v.as<ZExpression_>()->pretty_print(depth, multiline);
    case V::TupleType: return v.as<TupleType_>()->pretty_print();
    case V::OptionType: return v.as<OptionType_>()->pretty_print();
    case V::ResultType: return v.as<ResultType_>()->pretty_print();
    case V::OneOf: return v.as<OneOf_>()->pretty_print();
    case V::RefinedArray: return v.as<RefinedArray_>()->pretty_print(depth, multiline);
    case V::RefinedSet: return v.as<RefinedSet_>()->pretty_print();
    case V::RefinedDictA: return v.as<RefinedDictA_>()->pretty_print();
    case V::RefinedTuple: return v.as<RefinedTuple_>()->pretty_print();
    case V::RefinedOption: return v.as<RefinedOption_>()->pretty_print();
    case V::RefinedResult: return v.as<RefinedResult_>()->pretty_print();
    case V::RefinedEntityType: return v.as<RefinedEntityType_>()->pretty_print(depth, multiline);
    case V::RefinedErrorType: return v.as<RefinedErrorType_>()->pretty_print(depth, multiline);
    case V::RefinedFXType: return v.as<RefinedFXType_>()->pretty_print(depth, multiline);
    case V::RefinedDictB: return v.as<RefinedDictB_>()->pretty_print(depth, multiline);
    case V::RefinedGraphType: return v.as<RefinedGraphType_>()->pretty_print(depth, multiline);
    case V::EmbeddedList: return v.as<EmbeddedList_>()->pretty_print();
    case V::Sequence: return v.as<Sequence_>()->pretty_print(depth, multiline);
    case V::Subsequence: return v.as<Subsequence_>()->pretty_print(depth, multiline);
    case V::Repeated: return v.as<Repeated_>()->pretty_print();
    case V::BoundedBy: return v.as<BoundedBy_>()->pretty_print();
    case V::FindFirst: return v.as<FindFirst_>()->pretty_print();
    case V::Masked: return v.as<Masked_>()->pretty_print();
    case V::EachLineStartsWith: return v.as<EachLineStartsWith_>()->pretty_print();
    case V::PySlice: return v.as<PySlice_>()->pretty_print();
    case V::Ellipsis: return Pretty{"...", false};
    case V::Value: {
        // Read in place: a copy would copy every deeper level's rest again.
        auto [text, flag] = qel_value_from_pointer_no_copy(pointer_of<Value_>(v) + 8).pretty_print(depth, multiline);
        return Pretty{"Value(" + text + ")", flag};
    }
    case V::Array1:
    case V::Array2:
    case V::Array3: return array_pretty_print(*v.narrow<Array_>(), depth, multiline);
    case V::Array4: return v.as<Array4_>()->pretty_print(depth, multiline);
    case V::Array5: return v.as<Array5_>()->pretty_print(depth, multiline);
    case V::Dict1:
    case V::Dict2:
    case V::Dict3: return dict_pretty_print(*v.narrow<Dict_>(), depth, multiline);
    case V::Set1:
    case V::Set2: return set_pretty_print(*v.narrow<Set_>(), depth, multiline);
    case V::EntityType:
    case V::MinusEntityType:
    case V::PlusEntityUidInstance:
    case V::MinusEntityUidInstance:
    case V::PlusEntityLocalNameInstance:
    case V::MinusEntityLocalNameInstance:
    case V::PlusEntityUidInstanceFields:
    case V::PlusEntityLocalNameInstanceFields:
    case V::MinusRefinedEntityType:
    case V::EntityUnidentified:
    case V::EntityUid:
    case V::EntityLocalName:
    case V::EntityUnidentifiedFields:
    case V::EntityUidFields:
    case V::EntityLocalNameFields:
    case V::EntitySnapshot:
    case V::EntitySnapshotFields:
    case V::EntitySnapshotPartialFields:
    case V::EntityHashedPartialFields: return entity_pretty_print(v, depth, multiline);
    case V::ErrorWithoutUID:
    case V::ErrorWithUID: return error_pretty_print(*v.narrow<Error_>(), depth, multiline);
    case V::QelOpChain:
    case V::QelOpEmptyUID:
    case V::QelOpEmptyHash:
    case V::LazyValue:
    case V::CollectingOp:
    case V::StreamNamed:
    case V::StreamDerived: return pipeline_pretty_print(v, depth, multiline);
    case V::CustomWrappedType: return v.as<CustomWrappedType_>()->pretty_print(depth, multiline);
    case V::CustomWrappedTypeType: return v.as<CustomWrappedTypeType_>()->pretty_print();
    case V::Function:
    case V::Lambda:
    case V::SimpleQelMethod:
    case V::QelOpSymbolic: return callable_pretty_print(v, depth, multiline);
    case V::Graph2: return Pretty{"Graph2(todo:repr🛑)", false};
    case V::Graph1: return pretty_print(*v.as<Graph1_>(), depth, multiline);
    case V::GraphRef: return pretty_print(*v.as<GraphRef_>(), depth, multiline);
    case V::GraphRef2: return Pretty{repr(*v.as<GraphRef2_>()), false};
    case V::CombinedState: return Pretty{"todo:repr🛑", false};
    case V::ImplicitType: return Pretty{"todo:repr🛑", false};
    case V::FType: return Pretty{"F", false};
    case V::Annotation: return v.as<Annotation_>()->pretty_print(depth, multiline);
    case V::AnnotatedType: return v.as<AnnotatedType_>()->pretty_print(depth, multiline);
    case V::SubscribingOp: return v.as<SubscribingOp_>()->pretty_print(depth, multiline);
    case V::FsType: return Pretty{"Fs", false};
    case V::FXSymbolType: return Pretty{"FX", false};
    case V::Query: return v.as<Query_>()->pretty_print(depth, multiline);
    case V::MultiIndexTable: return mit_pretty_print(*v.as<MultiIndexTable_>(), depth * 2);
    case V::EntityTable: return entity_table::pretty_print(*v.as<EntityTable_>(), depth * 2);
    case V::EntityStore: return entity_store::pretty_print(*v.as<EntityStore_>(), depth * 2);
    case V::QelValueHash: return Pretty{v.as<QelValueHash_>()->pretty_print(), false};
    case V::MerkleHash: return Pretty{v.as<MerkleHash_>()->pretty_print(), false};
    case V::RelationType: return Pretty{v.as<RelationType_>()->pretty_print(), false};
    case V::RelationInstance: return Pretty{v.as<RelationInstance_>()->pretty_print(), false};
    case V::PlusRelationInstance: return Pretty{v.as<PlusRelationInstance_>()->pretty_print(), false};
    case V::MinusRelationInstance: return Pretty{v.as<MinusRelationInstance_>()->pretty_print(), false};
    case V::RelationTripleType: return Pretty{v.as<RelationTripleType_>()->pretty_print(), false};
    case V::PlusRelationTripleType: return Pretty{v.as<PlusRelationTripleType_>()->pretty_print(), false};
    case V::MinusRelationTripleType: return Pretty{v.as<MinusRelationTripleType_>()->pretty_print(), false};
    case V::SignalReified:
    case V::GraphDatabase:
    case V::TabularDatabase:
    case V::DictDatabase:
    case V::ArrayDatabase:
    case V::RODezivDatabase: return Pretty{uid_handle_text_form(v), false};
    case V::RODezivDatabaseState: return Pretty{database_state_text_form(*v.as<RODezivDatabaseState_>()), false};
    case V::TX: return Pretty{tx_text_form(v.as<TX_>()->bytes.data() + 1), false};
    default:
        if (media_kind_of(v.variant())) return Pretty{media_text_form(v), false};
        return std::nullopt;
    }
}

bool is_pattern_without_form(V v) {
    switch (v) {
    case V::FirstToSucceed:
    case V::Spaces:
    case V::EndsWith:
    case V::StartsWith:
    case V::Optional:
    case V::HexString:
    case V::SpacesOrNewlines:
    case V::Templated:
    case V::Joined: return true;
    default: return false;
    }
}

std::string bytes_list(ValueBytes b) {
    constexpr std::size_t kShown = 64;
    std::string out = "[";
    for (std::size_t i = 0; i < b.size() && i < kShown; ++i) {
        if (i) out += ", ";
        out += std::to_string(b[i]);
    }
    if (b.size() > kShown) out += fmt::format(", .. ({} bytes)", b.size());
    return out + "]";
}

}  // namespace

std::string integer_text(const Any0_& v) {
    switch (v.variant()) {
    case V::Int8: return std::to_string(read_payload<std::int8_t>(v));
    case V::Int32: return std::to_string(read_payload<std::int32_t>(v));
    case V::Int64: return std::to_string(read_payload<std::int64_t>(v));
    case V::Int128: return kit::to_string_i128(read_payload<__int128>(v));
    case V::UInt8: return std::to_string(read_payload<std::uint8_t>(v));
    case V::UInt32: return std::to_string(read_payload<std::uint32_t>(v));
    case V::UInt64: return std::to_string(read_payload<std::uint64_t>(v));
    default: panic("💥 integer_text of a value that is no integer 💥");
    }
}

std::string float64_text(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isfinite(x) && x - std::trunc(x) == 0) return kit::exact_fixed_f64(x, 1);
    return kit::display_f64(x);
}

std::string float32_text(float x) {
    if (std::isnan(x)) return "NaN";
    if (std::isfinite(x) && x - std::trunc(x) == 0) return kit::exact_fixed_f64(static_cast<double>(x), 1);
    return kit::display_f32(x);
}

std::string bool_text(const Bool_& b) {
    switch (b.bytes[1]) {
    case 0: return "False";
    case 1: return "True";
    default: panic("Invalid Bool value");
    }
}

namespace {
constexpr int kMaxPrintNesting = 1000;
thread_local int t_print_nesting = 0;
}  // namespace

PrintNesting::PrintNesting() {
    if (t_print_nesting >= kMaxPrintNesting)
        panic(fmt::format("maximum nesting depth of {} exceeded while printing a value", kMaxPrintNesting));
    ++t_print_nesting;
}

PrintNesting::~PrintNesting() { --t_print_nesting; }

std::pair<std::string, bool> Any0_::pretty_print(std::size_t depth, bool multiline) const {
    PrintNesting nesting;
    if (is_pattern_without_form(variant())) not_yet_implemented();
    if (auto p = own_pretty_form(*this, depth, multiline)) return std::move(*p);
    // The other layouts' forms come with their own subsystems.
    not_yet_implemented();
}

std::string Any0_::repr() const {
    if (variant() == V::ImplicitType) not_yet_implemented();
    // An indexed array keeps its text on one line, however long.
    if (variant() == V::Array5) {
        PrintNesting nesting;
        return as<Array5_>()->repr();
    }
    // A wrapped value shows its content's repr, not its pretty form.
    if (variant() == V::CustomWrappedType) return as<CustomWrappedType_>()->repr();
    return pretty_print(0, false).first;
}

std::string debug_form(const Any0_& v) {
    std::string inner;
    switch (v.variant()) {
    case V::Nil:
    case V::Bool:
    case V::Int8:
    case V::Int32:
    case V::Int64:
    case V::Int128:
    case V::UInt8:
    case V::UInt32:
    case V::UInt64:
    case V::Float64:
    case V::Float32:
    case V::CivilTime:
    case V::LayoutTypeHeader1Byte:
    case V::LayoutTypeHeader2Byte:
    case V::SignalReified:
    case V::SymbolicExpression: inner = own_pretty_form(v, 0, false)->first; break;
    // Entities print as they do in Python, so that error and log texts name them readably.
    case V::EntityUnidentified:
    case V::EntityUid:
    case V::EntityLocalName:
    case V::EntityUnidentifiedFields:
    case V::EntityUidFields:
    case V::EntityLocalNameFields:
    case V::EntitySnapshot:
    case V::EntitySnapshotFields:
    case V::EntitySnapshotPartialFields:
    case V::EntityHashedPartialFields: inner = v.pretty_print(0, false).first; break;
    case V::MerkleHash: inner = v.as<MerkleHash_>()->pretty_print(); break;
    // A string reads as its own text form, the quoted literal: StringShort('name').
    case V::StringShort:
    case V::StringMedium:
    case V::StringLong: inner = v.pretty_print(0, false).first; break;
    default: inner = bytes_list(v.to_bytes()); break;
    }
    return fmt::format("{}({})", v.layout().name, inner);
}

std::string pretty_print_form(const Any0_& v) { return v.pretty_print(0, false).first; }

}  // namespace qel::layout_types
