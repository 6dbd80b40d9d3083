#include "fx/qel_service/local_process.hpp"

#include "fx/qel_service/pelmarix_connection.hpp"

namespace qel::fx::qel_service {

void initialize_default_local_process() { start_local_process(); }

}  // namespace qel::fx::qel_service
