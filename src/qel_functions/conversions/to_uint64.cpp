// to_uint64: an integer of any width, or a byte string read little-endian, as a UInt64. What
// does not fit 64 bits unsigned (a negative number, an Int128 from 2^64 on, more than eight
// bytes) is refused rather than cut.
#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/conversions/unsigned_from_bytes.hpp"

using namespace qel::layout_types;

namespace {

UInt64_ unsigned_of(const Any0_& n) {
    const __int128 v = n.to_Int()->to_i128();
    if (v < 0) qel::panic("In 'to_uint64' method: input value is negative: " + n.to_Int()->repr());
    if (v > static_cast<__int128>(UINT64_MAX))
        qel::panic("In 'to_uint64' method: input value does not fit 64 bits: " + n.to_Int()->repr());
    return *uint64_value(static_cast<std::uint64_t>(v)).as<UInt64_>();
}

}  // namespace

QEL_COMPILED_METHOD(to_uint64, ec8f122648ac7f3a4033, 0ad061d6ae181c3b67b1, UInt64_, (UInt8_, n)) { return unsigned_of(Any0_::from(n)); }
QEL_COMPILED_METHOD(to_uint64, ec8f122648ac7f3a4033, 403bf0f9eb762175f644, UInt64_, (UInt32_, n)) { return unsigned_of(Any0_::from(n)); }
QEL_COMPILED_METHOD(to_uint64, ec8f122648ac7f3a4033, af8f4df6000881d74147, UInt64_, (UInt64_, n)) { return n; }
QEL_COMPILED_METHOD(to_uint64, ec8f122648ac7f3a4033, a4bc98b045afb4748f75, UInt64_, (Int8_, n)) { return unsigned_of(Any0_::from(n)); }
QEL_COMPILED_METHOD(to_uint64, ec8f122648ac7f3a4033, cbaa30e3afd8fb3e38c8, UInt64_, (Int32_, n)) { return unsigned_of(Any0_::from(n)); }
QEL_COMPILED_METHOD(to_uint64, ec8f122648ac7f3a4033, 5f3dc240aa8e284d54db, UInt64_, (Int64_, n)) { return unsigned_of(Any0_::from(n)); }
QEL_COMPILED_METHOD(to_uint64, ec8f122648ac7f3a4033, 1c10b63edf548bbbfc44, UInt64_, (Int128_, n)) { return unsigned_of(Any0_::from(n)); }
QEL_COMPILED_METHOD(to_uint64, ec8f122648ac7f3a4033, 40096feddd478ffb8485, UInt64_, (Bytes_, b)) {
    const std::uint64_t v = qel::qel_functions::conversions::unsigned_from_bytes(b.data_as_bytes(), "to_uint64");
    return *uint64_value(v).as<UInt64_>();
}
