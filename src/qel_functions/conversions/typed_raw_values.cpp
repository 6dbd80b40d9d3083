// Raw bytes and texts made into typed values: media values of a named layout type (`to`,
// `to_svg_image_unchecked`), the typed value the file loader makes for an extension
// (`construct_typed_qel_value`), and a value's printed text (`to_string`).
#include <optional>
#include <string>
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::conversions {

using layout_types::Any0_;
namespace lt = layout_types;

namespace {

std::pair<std::uint8_t, std::uint8_t> family_and_code(const lt::LayoutTypeHeader2Byte_& tp) {
    const auto t = tp.to_bytes();
    return {t[2], t[3]};
}

// The loader's conversion by extension belongs to the file loader; until it is here every
// extension ends in this seam.
std::optional<Any0_> attempt_data_parse(std::string_view /*text*/, std::span<const std::uint8_t> /*bytes*/,
                                        std::string_view /*extension*/) {
    panic("not yet implemented: attempt_data_parse");
}

}  // namespace

Any0_ bytes_to_media(std::span<const std::uint8_t> data, const lt::LayoutTypeHeader2Byte_& tp) {
    const auto [family, code] = family_and_code(tp);
    switch (family << 8 | code) {
        case 76 << 8 | 1: return Any0_::from(lt::WavSound_::new_(data));
        case 77 << 8 | 1: return Any0_::from(lt::MpegVideo_::new_(data));
        case 75 << 8 | 2: return Any0_::from(lt::JpgImage_::new_(data));
        case 76 << 8 | 2: return Any0_::from(lt::Mp3Sound_::new_(data));
        case 77 << 8 | 2: return Any0_::from(lt::AviVideo_::new_(data));
        case 75 << 8 | 3: return Any0_::from(lt::PngImage_::new_(data));
        case 76 << 8 | 3: return Any0_::from(lt::FlacSound_::new_(data));
        case 75 << 8 | 4: return Any0_::from(lt::WebpImage_::new_(data));
        case 76 << 8 | 4: return Any0_::from(lt::M4aSound_::new_(data));
        case 75 << 8 | 5: return Any0_::from(lt::GifImage_::new_(data));
        default:
            panic("not implemented: 'to' not implemented to convert bytes to " + lt::debug_form(Any0_::from(tp)));
    }
}

Any0_ text_to_media(std::string_view text, const lt::LayoutTypeHeader2Byte_& tp) {
    const auto [family, code] = family_and_code(tp);
    if (family == 75 && code == 6) return Any0_::from(lt::SvgImage_::new_(text));
    if (family == 75 && code == 7) return Any0_::from(lt::ExcalidrawImage_::new_(text));
    if (family == 75 && code == 8) return Any0_::from(lt::MermaidDiagram_::new_(text));
    panic("not implemented: 'to' not implemented to convert strings to " + lt::debug_form(Any0_::from(tp)));
}

Any0_ construct_typed_qel_value(const Any0_& data, const lt::String_& file_extension) {
    const auto text = data.narrow<lt::String_>();
    const auto bytes = data.narrow<lt::Bytes_>();
    if (!text && !bytes)
        return Any0_::from(various::memory::build_error_without_uid(
            "WrongDataFormat", "what", "In `construct_typed_qel_value`, `data` must be a String or Bytes"));
    const std::string extension(file_extension.as_str());
    std::optional<Any0_> typed;
    if (text) typed = attempt_data_parse(text->as_str(), {}, extension);
    else {
        const auto raw = bytes->data_as_bytes();
        typed = attempt_data_parse({}, std::span<const std::uint8_t>(raw.data(), raw.size()), extension);
    }
    if (!typed)
        return Any0_::from(various::memory::build_error_without_uid(
            "FileExtensionNotSupported", "what",
            "File extension `" + extension + "` not supported in `construct_typed_qel_value`"));
    return *typed;
}

// The printed form, with the quotes of a string's literal taken off.
lt::String_ to_string(const Any0_& value) {
    std::string text = value.repr();
    if (value.narrow<lt::String_>() && !text.empty()) {
        text.erase(0, 1);
        std::size_t last = text.size();
        while (last > 0 && (static_cast<unsigned char>(text[last - 1]) & 0xC0) == 0x80) --last;
        if (last > 0) text.erase(last - 1);
    }
    return lt::String_::new_(text);
}

}  // namespace qel::qel_functions::conversions

namespace qc = qel::qel_functions::conversions;

QEL_COMPILED_METHOD(to, c2b6fea6a79c03ff95a7, 2abcbdb61a84dc3c1c05, Any0_, (Bytes_, b), (LayoutTypeHeader2Byte_, tp)) {
    const auto raw = b.data_as_bytes();
    return qc::bytes_to_media(std::span<const std::uint8_t>(raw.data(), raw.size()), tp);
}

QEL_COMPILED_METHOD(to, c2b6fea6a79c03ff95a7, 3dce0ae16f8bb085dbd4, Any0_, (String_, b), (LayoutTypeHeader2Byte_, tp)) {
    return qc::text_to_media(b.as_str(), tp);
}

QEL_COMPILED_METHOD(to_svg_image_unchecked, 8b1459c3349e84cf7ce7, 92a64e5eb1468fcac06f, SvgImage_, (String_, s)) {
    return qel::layout_types::SvgImage_::new_(s.as_str());
}

QEL_COMPILED_METHOD(construct_typed_qel_value, ad011e66ae51c6c9ceaf, 798f05e3317084fface2, Any0_, (Any0_, data),
                    (String_, file_extension)) {
    return qc::construct_typed_qel_value(data, file_extension);
}

QEL_COMPILED_METHOD(to_string, c79e40402b5bc37ae143, 92bc52574a2915c9f466, String_, (Any0_, data_flow_arg)) {
    return qc::to_string(data_flow_arg);
}
