// copy_dict_to_shelf: one method per dict layout, each a byte-for-byte copy of the whole value.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/header_codes.hpp"
#include "qel_functions/collections/dict_shelf_copies.hpp"
#include "various/memory/write.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;

namespace {

const std::uint8_t* copy_bytes(const std::uint8_t* p, std::uint64_t n) {
    using namespace various::memory;
    BufferControl c = get_buffer_control(Shelf::Default);
    c = write_raw(c, std::span<const std::uint8_t>(p, n));
    finalize_allocation(c);
    return reinterpret_cast<const std::uint8_t*>(c.start);
}

}  // namespace

Dict1_ copy_dict_to_shelf(const Dict1_& d) { return Dict1_::at(copy_bytes(d.ptr(), 2 + std::uint64_t{d.ptr()[1]})); }
Dict2_ copy_dict_to_shelf(const Dict2_& d) { return Dict2_::at(copy_bytes(d.ptr(), 9 + read_le_u64(d.ptr() + 1))); }
Dict3_ copy_dict_to_shelf(const Dict3_& d) { return Dict3_::at(copy_bytes(d.ptr(), read_le_u64(d.ptr() + 2))); }

}  // namespace qel::qel_functions::collections

namespace col = qel::qel_functions::collections;

QEL_COMPILED_METHOD(copy_dict_to_shelf, 6de90e932dd4dca808eb, 89768f333279866b5456, Dict1_, (Dict1_, x)) {
    return col::copy_dict_to_shelf(x);
}
QEL_COMPILED_METHOD(copy_dict_to_shelf, 6de90e932dd4dca808eb, 2b7bcb6ca08a5969c573, Dict2_, (Dict2_, x)) {
    return col::copy_dict_to_shelf(x);
}
QEL_COMPILED_METHOD(copy_dict_to_shelf, 6de90e932dd4dca808eb, a3f17929a0a289a3d6de, Dict3_, (Dict3_, x)) {
    return col::copy_dict_to_shelf(x);
}
