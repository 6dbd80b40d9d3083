// Constructors of the media values (images, sounds, videos, PDF) and of the small identifier
// values: transactions, named streams and read-only database states.
#include <cstring>
#include <string>

#include "various/memory/entity_builders.hpp"
#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/builders.hpp"
#include "various/utf8.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;

// Two header bytes, the byte length (u32, or u48 for PDF) and the bytes.
const std::uint8_t* media_value(std::uint8_t family, std::uint8_t sub, std::size_t length_bytes,
                                std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 8> length{};
    const std::uint64_t n = data.size();
    for (std::size_t i = 0; i < length_bytes; ++i) length[i] = static_cast<std::uint8_t>(n >> (8 * i));
    const std::array<std::uint8_t, 2> header = {family, sub};
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(header));
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(length.data(), length_bytes));
    bc = mem::write_raw(bc, data);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

constexpr std::uint64_t kU32Max = 0xFFFF'FFFFull;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The u32 length field cannot hold 4 GiB or more; such data is refused with a panic rather than
// stored with a wrapped length.
#define QEL_MEDIA_NEW(L, F, S)                                                                  \
    L##_ L##_::new_(std::span<const std::uint8_t> data) {                                       \
        if (data.size() > kU32Max) qel::panic(#L " data does not fit its u32 length field");     \
        return at(media_value(F, S, 4, data));                                                  \
    }
QEL_MEDIA_NEW(JpgImage, 75, 2)
QEL_MEDIA_NEW(PngImage, 75, 3)
QEL_MEDIA_NEW(WebpImage, 75, 4)
QEL_MEDIA_NEW(GifImage, 75, 5)
QEL_MEDIA_NEW(WavSound, 76, 1)
QEL_MEDIA_NEW(Mp3Sound, 76, 2)
QEL_MEDIA_NEW(FlacSound, 76, 3)
QEL_MEDIA_NEW(M4aSound, 76, 4)
QEL_MEDIA_NEW(MpegVideo, 77, 1)
QEL_MEDIA_NEW(AviVideo, 77, 2)
#undef QEL_MEDIA_NEW

PDF_ PDF_::new_(std::span<const std::uint8_t> data) {
    if (data.size() >= (std::uint64_t{1} << 48)) qel::panic("PDF data does not fit its u48 length field");
    return at(media_value(88, 1, 6, data));
}

SvgImage_ SvgImage_::new_(std::string_view text) {
    auto h = mem::BufMut(mem::Shelf::Default).push_raw(std::array<std::uint8_t, 2>{75, 6}).append(text).freeze();
    const std::uint8_t* p;
    std::memcpy(&p, h.data() + 1, 8);
    return at(p);
}

std::expected<TX_, std::string> TX_::new_(std::string_view text) {
    static constexpr std::string_view kCard = "\xF0\x9F\x92\xB3";
    if (!text.starts_with(kCard)) return std::unexpected(std::string("Invalid format: tx_uid must start with the card emoji '💳'"));
    if (text.size() != kCard.size() + 1 + 24)
        return std::unexpected(std::string("Invalid length: tx_uid must be of the form '💳-76af34350383f5B32d7e1234'"));
    if (text[kCard.size()] != '-')
        return std::unexpected(std::string("Invalid format: tx_uid must have '-' character after the emoji"));
    const std::string_view hex = text.substr(kCard.size() + 1);
    // The first character that is no hex digit is named whole, a multi-byte one included; a
    // byte that begins no well-formed sequence is named as the replacement character.
    for (std::size_t i = 0; i < hex.size();) {
        if (hex_value(hex[i]) >= 0) {
            ++i;
            continue;
        }
        const std::size_t n = various::utf8_sequence_length(hex.substr(i));
        const std::string shown = n ? std::string(hex.substr(i, n)) : std::string("\xEF\xBF\xBD");
        return std::unexpected("Error constructing valid TX: Invalid character '" + shown +
                               "': all characters in tx_uid must be hex");
    }
    TX_ tx;
    tx.bytes[0] = 29;
    for (std::size_t i = 0; i < 12; ++i) {
        int hi = hex_value(hex[2 * i]), lo = hex_value(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::unexpected(std::string("Invalid hex string in tx_uid"));
        tx.bytes[1 + i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return tx;
}

std::expected<StreamNamed_, std::string> StreamNamed_::new_(std::string_view uid_text) {
    // The leaf prefix is optional; the digits alone are the UID.
    if (uid_text.size() > 4 && uid_text.starts_with("\xF0\x9F\x8D\x83-")) uid_text.remove_prefix(5);
    auto uid = PlatonicUID_::parse_bare_hex(uid_text);
    if (!uid) return std::unexpected(various::memory::invalid_uid_error_text(uid.error()));
    StreamNamed_ s;
    s.bytes[0] = 64;
    s.bytes[1] = 1;
    std::memcpy(s.bytes.data() + 2, uid->bytes.data(), 10);
    return s;
}

RODezivDatabaseState_ RODezivDatabaseState_::new_(const std::array<std::uint8_t, 10>& db_uid,
                                                  const std::array<std::uint8_t, 12>& tx) {
    RODezivDatabaseState_ s;
    s.bytes[0] = 81;
    s.bytes[1] = 20;
    std::memcpy(s.bytes.data() + 2, db_uid.data(), 10);
    std::memcpy(s.bytes.data() + 12, tx.data(), 12);
    return s;
}

}  // namespace qel::layout_types
