#include "qel_functions/evaluation/get_attr.hpp"

namespace qel::qel_functions::evaluation {

std::expected<layout_types::Any0_, std::string> get_attr(const layout_types::Any0_&, const layout_types::Any0_&) {
    return std::unexpected(std::string("not yet implemented: get_attr"));
}

}  // namespace qel::qel_functions::evaluation
