#pragma once
// Owned copies of dicts that may live in memory the caller does not own (a database's mapped
// region, which other writers patch in place), and the repack of a patched hashed dict.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::collections {

// copy_dict_to_shelf (function UID 6de90e932dd4dca808eb): the dict's whole encoding, byte for
// byte, on the calling thread's shelf; filler, spare room, tombstones and slots stay as they are.
// The length comes from the dict's own header.
layout_types::Dict1_ copy_dict_to_shelf(const layout_types::Dict1_& d);
layout_types::Dict2_ copy_dict_to_shelf(const layout_types::Dict2_& d);
layout_types::Dict3_ copy_dict_to_shelf(const layout_types::Dict3_& d);

// repack_dict3 (function UID 094bd3578708225320fc): a new, tight hashed dict holding the pairs of
// the pair region in their stored order, without filler or spare room, its lookup list sized for
// them and rebuilt from the keys alone (the old slots are not read). A pair region that breaks
// the layout stops the call with its reason; nothing past the dict's size is read.
layout_types::Dict3_ repack_dict3(const layout_types::Dict3_& d);

}  // namespace qel::qel_functions::collections
