// year, month and day: the parts of a date, each as an Int32 (the year sign-extended).
#include <cstdint>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/inline_number.hpp"

namespace {

qel::layout_types::Int_ int32(std::int32_t x) { return *qel::layout_types::inline_number<std::int32_t>(10, x).to_Int(); }

}  // namespace

QEL_COMPILED_METHOD(year, 6a5b721dbeabde40253d, ecd3b36aff27a0592a6c, Int_, (Date_, d)) { return int32(d.year()); }
QEL_COMPILED_METHOD(month, 91e1093b19a5f3041966, db2826710672d954a86f, Int_, (Date_, d)) { return int32(d.month()); }
QEL_COMPILED_METHOD(day, 217be255dc8d2264fc4e, 6902acc1ed38b4a7839a, Int_, (Date_, d)) { return int32(d.day()); }
