// The operations over type texts and inferred types, registered for method dispatch. Every
// method of one operation gives the one function's answer: the argument kinds only choose the row.
#include <type_traits>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/types/infer_refined_type.hpp"
#include "qel_functions/types/rust_type_text.hpp"

namespace qel::qel_functions::types::type_text_rows {
template <class T>
layout_types::Any0_ as_any(const T& x) noexcept {
    if constexpr (std::is_same_v<T, layout_types::Any0_>) return x;
    else if constexpr (requires { T::kVariant; }) return layout_types::Any0_::from(x);
    else return layout_types::to_any0(x);
}
}  // namespace qel::qel_functions::types::type_text_rows

namespace rows = qel::qel_functions::types::type_text_rows;
namespace types = qel::qel_functions::types;

QEL_COMPILED_METHOD(parse_types_in_qel_function, 927060936bb21004580c, dca2709a6602d616c495, Any0_, (String_, s)) {
    return types::parse_types_in_qel_function(s.as_str());
}

QEL_COMPILED_METHOD(qel_type_to_rust_type_as_string, b9e737dd01b40a09c1f0, e3fa462678830a61fb61, String_, (EntityType_, data_flow_arg)) {
    return types::qel_type_to_rust_type_as_string(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(qel_type_to_rust_type_as_string, b9e737dd01b40a09c1f0, 8a8235ffa979db6366a5, String_, (Type_, data_flow_arg)) {
    return types::qel_type_to_rust_type_as_string(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(qel_type_to_rust_type_as_string, b9e737dd01b40a09c1f0, 863601102c73fe6f3143, String_, (EntityUnidentifiedFields_, data_flow_arg)) {
    return types::qel_type_to_rust_type_as_string(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(qel_type_to_rust_type_as_string, b9e737dd01b40a09c1f0, 2c39d82ee53575f20241, String_, (GraphRef_, z)) {
    return types::qel_type_to_rust_type_as_string(rows::as_any(z));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, fe7468cf6af243a116d4, Type_, (Nil_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, ff508e38b9eda4b1b538, Type_, (Bool_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, bc79480eacf704d880a4, Type_, (Int_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, b2d24d7fe2b2843dee04, Type_, (Float_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 259c371a331ca2376fa6, Type_, (String_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 134dbff5dca247f0f591, Type_, (Bytes_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 83a0965939e20aa7b512, Type_, (Array_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, ef3bbe3c842e7411375b, Type_, (Dict_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 25bef7233a468bd658db, Type_, (Set_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, ee3fb0a39dad0004a078, Type_, (Entity_, data_flow_arg)) {
    return types::infer_refined_type(rows::as_any(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, c47ab50688f2690b8da9, Type_, (Time_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 35abc778d867aaf76c44, Type_, (PngImage_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, f7cbe5c2d797deef997d, Type_, (JpgImage_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 7569bf267c46c5873321, Type_, (GifImage_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 7aeded17c53a016e7a96, Type_, (WebpImage_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 701c8e5d5165d512f5c0, Type_, (SvgImage_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 182fe16a6785262757ef, Type_, (ExcalidrawImage_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, dfd4475742c921984b3e, Type_, (MermaidDiagram_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 265a0928dac9a6d1ee27, Type_, (FlacSound_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, c040135c8513dd990cce, Type_, (M4aSound_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 678655d45400b992a412, Type_, (Mp3Sound_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, e4b98dc483110b00d829, Type_, (WavSound_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 78d100031c69e1a15326, Type_, (AviVideo_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 90c77e76b46b75718bed, Type_, (MpegVideo_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, 7a8e73f7539d569255a2, Type_, (FXInstance_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, fbe867fa3665bbec3c16, Type_, (Error_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}

QEL_COMPILED_METHOD(infer_refined_type, 85aeaeeace0a2aabfa35, be1ad99267602c1724c5, Type_, (Any0_, x)) {
    return types::infer_refined_type(rows::as_any(x));
}
