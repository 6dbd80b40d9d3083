#include "fx/type_store_manager/type_token.hpp"

#include <fmt/format.h>

namespace qel::fx::type_store_manager {

std::string token_hex(const EntityTypeToken& t) {
    return fmt::format("{:02x}{:02x}{:02x}{:02x}{:02x}", t[0], t[1], t[2], t[3], t[4]);
}

std::string token_debug(const EntityTypeToken& t) {
    return fmt::format("[{}, {}, {}, {}, {}]", t[0], t[1], t[2], t[3], t[4]);
}

}  // namespace qel::fx::type_store_manager
