// identity: the piped value itself, the same handle and bytes (a building block of chains).
#include "fx/codebase_manager/compiled_method.hpp"

QEL_COMPILED_METHOD(identity, 8c5647af359d390ce62e, 1f445ae64e21c64f6b23, Any0_, (Any0_, data_flow_arg)) { return data_flow_arg; }
