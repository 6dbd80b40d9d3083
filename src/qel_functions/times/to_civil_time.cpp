// to_civil_time: a time of day from an hour, a minute and a second, or from "HH:MM[:SS]" text.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/times/calendar_values.hpp"

namespace qt = qel::qel_functions::times;

QEL_COMPILED_METHOD(to_civil_time, 0849317e073dc02d1b04, 82abed30e79164c69035, Any0_, (Int_, hour), (Int_, minute), (Int_, second)) {
    return qt::civil_time_from_components(hour, minute, second);
}
QEL_COMPILED_METHOD(to_civil_time, 0849317e073dc02d1b04, ab9040859b8e01cbe9e2, Any0_, (String_, s)) {
    return qt::civil_time_from_text(s.as_str());
}
