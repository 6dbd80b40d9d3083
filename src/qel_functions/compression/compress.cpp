// compress and decompress: any value's complete encoding as one zstd frame in a ZstdCompressed
// entity, and back.
#include <zstd.h>

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "union_types/type_bytes.hpp"
#include "various/bytes_to_qel_value.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::qel_functions::compression {

using namespace layout_types;

namespace {

// Decompressed content beyond this is refused: the frame comes from a value anyone may build, and
// its declared size is not to be trusted.
constexpr std::size_t kMaxDecompressed = 100'000'000;

struct CCtxFree {
    void operator()(ZSTD_CCtx* c) const noexcept { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const noexcept { ZSTD_freeDCtx(d); }
};

[[noreturn]] void compression_failed(std::size_t code) {
    panic(fmt::format("compression failed!: {}", ZSTD_getErrorName(code)));
}

std::vector<std::uint8_t> zstd_frame(ValueBytes input, int level) {
    std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx(ZSTD_createCCtx());
    if (!cctx) panic("compression failed!");
    std::vector<std::uint8_t> out(ZSTD_compressBound(input.size()));
    const std::size_t n = ZSTD_compressCCtx(cctx.get(), out.data(), out.size(), input.data(), input.size(), level);
    if (ZSTD_isError(n)) compression_failed(n);
    out.resize(n);
    return out;
}

// The content of the frames in `input`, or none when they are broken, cut short or hold more than
// the limit. Streamed so that memory grows with the real content, not with a declared size.
std::optional<std::vector<std::uint8_t>> zstd_content(ValueBytes input) {
    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx || input.empty()) return std::nullopt;
    std::vector<std::uint8_t> out;
    ZSTD_inBuffer in{input.data(), input.size(), 0};
    std::size_t last = 1;
    std::vector<std::uint8_t> chunk(ZSTD_DStreamOutSize());
    for (;;) {
        ZSTD_outBuffer o{chunk.data(), chunk.size(), 0};
        last = ZSTD_decompressStream(dctx.get(), &o, &in);
        if (ZSTD_isError(last)) return std::nullopt;
        if (o.pos > kMaxDecompressed - out.size()) return std::nullopt;
        out.insert(out.end(), chunk.data(), chunk.data() + o.pos);
        // All input read and the output not filled: nothing is held back any more.
        if (in.pos == in.size && o.pos < o.size) break;
    }
    // A frame still open when the input ends was cut short.
    if (last != 0) return std::nullopt;
    return out;
}

}  // namespace

Entity_ compress_value(const Any0_& data, int level) {
    const auto frame = zstd_frame(data.to_bytes(), level);
    const Bytes_ b = union_types::to_Bytes(frame);
    auto ent = various::memory::EntityMut(std::string_view("ZstdCompressed"), various::memory::Shelf::Default)
                   .add_field(std::string_view("compressed_bytes"), b)
                   .freeze();
    return *Any0_::from(ent).narrow<Entity_>();
}

Any0_ decompress_value(const Entity_& compressed) {
    static constexpr const char* kNoField = "'decompress' requires a 'compressed_bytes' field";
    const auto fields = entity_fields(compressed);
    if (!fields) panic(kNoField);
    const auto frame = typed_field<Bytes_>(*fields, "compressed_bytes");
    if (!frame) panic(kNoField);
    const auto content = zstd_content(frame->data_as_bytes());
    if (!content) panic("decompression failed!");
    auto value = various::decode_qel_value_layout(*content);
    if (!value) panic(fmt::format("serialized Qel bytes must decode: {}", value.error()));
    return *value;
}

}  // namespace qel::qel_functions::compression

namespace compression = qel::qel_functions::compression;

QEL_COMPILED_METHOD(compress, b1dfa098d96351adcfdd, b078eac2fc3d7ec500d4, Entity_, (Any0_, data)) {
    return compression::compress_value(data, 3);
}

QEL_COMPILED_METHOD(compress, b1dfa098d96351adcfdd, f4e742cc985ed6ac73ae, Entity_, (Any0_, data),
                    (Int_, compression_level)) {
    // Checked before anything is encoded or compressed, whatever the integer's width.
    const __int128 level = compression_level.to_i128();
    if (level < 1 || level > 19) qel::panic("compression level must be a positive integer between 1 and 19");
    return compression::compress_value(data, static_cast<int>(level));
}

QEL_COMPILED_METHOD(decompress, 788d69e20d4fac596ec4, 6fb37e9bad00f960ac78, Any0_, (Entity_, compressed_data)) {
    return compression::decompress_value(compressed_data);
}
