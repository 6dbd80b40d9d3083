// to_bool: an integer is true unless zero; a Bool is itself; a text must be exactly "True" or
// "False".
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

using qel::layout_types::Bool_;

QEL_COMPILED_METHOD(to_bool, 59a265652a1118d4541d, 73cf7a82745ee73110f2, Bool_, (Int_, x)) { return Bool_::from_native(x.to_i128() != 0); }
QEL_COMPILED_METHOD(to_bool, 59a265652a1118d4541d, 45c65b6a4dfbf9403f94, Bool_, (Bool_, x)) { return x; }
QEL_COMPILED_METHOD(to_bool, 59a265652a1118d4541d, 629635af9b1fb7ec82a2, Bool_, (String_, x)) {
    const std::string_view text = x.as_str();
    if (text == "True") return Bool_::from_native(true);
    if (text == "False") return Bool_::from_native(false);
    qel::panic("Cannot convert string '" + std::string(text) + "' to Bool. Only 'True' and 'False' are accepted.");
}
