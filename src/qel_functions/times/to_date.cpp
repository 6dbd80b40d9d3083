// to_date: a calendar date from a year, a month and a day, or from "YYYY-MM-DD" text.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/times/calendar_values.hpp"

namespace qt = qel::qel_functions::times;

QEL_COMPILED_METHOD(to_date, 62aaf4f3049c76c2f4c9, 753169f7718cb980d138, Any0_, (Int_, year), (Int_, month), (Int_, day)) {
    return qt::date_from_components(year, month, day);
}
QEL_COMPILED_METHOD(to_date, 62aaf4f3049c76c2f4c9, bbc2ed9c9a518ad95047, Any0_, (String_, s)) { return qt::date_from_text(s.as_str()); }
