// Module functions at the boundary between Python objects and values.
#include <cstdio>

#include "kit/panic.hpp"
#include "python/conversion.hpp"
#include "python/functions.hpp"
#include "various/bytes_to_qel_value.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::python {

using layout_types::Any0_;
namespace mem = various::memory;

namespace {

PyRef bytes_object(layout_types::ValueBytes b) {
    return PyRef::checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(b.data()), static_cast<Py_ssize_t>(b.size())));
}

}  // namespace

QEL_PY_FUNCTION(to_qel_value, "to_qel_value", module, args) { return to_value_object(args[0]); }

QEL_PY_FUNCTION(as_bytes_for_real_no_shenanigans, "as_bytes_for_real_no_shenanigans", module, args) {
    return bytes_object(extract_value(args[0]).to_bytes());
}

QEL_PY_FUNCTION(qel_value_to_py, "qel_value_to_py", module, args) {
    Any0_ v = extract_value(args[0]);
    if (auto b = v.as<layout_types::Bool_>()) return PyRef::borrow(b->bytes[1] ? Py_True : Py_False);
    qel::panic("😬 conversion from QelValue to Python not implemented for element: " + layout_types::debug_form(v));
}

QEL_PY_FUNCTION(bytes_to_qel_value_, "bytes_to_qel_value_", module, args) {
    std::string_view b = args.bytes(0);
    // The value object copies the bytes into its own block while `b` is still held.
    auto v = various::decode_qel_value_layout_in_place({reinterpret_cast<const std::uint8_t*>(b.data()), b.size()});
    if (!v) raise_value_error(v.error());
    return into_py(*v);
}

QEL_PY_FUNCTION(py_iterable_to_array, "_py_iterable_to_array", module, args) {
    return into_py(layout_types::to_any0(python::py_iterable_to_array(args[0])));
}

// Builds one "City" entity and an array of 42, a greeting and `m` copies of the entity.
QEL_PY_FUNCTION(construct_variable_length_array_for_benchmark, "construct_variable_length_array_for_benchmark",
                module, args) {
    const std::int32_t m = args.i32(0);
    auto city = mem::EntityMut("City", mem::Shelf::Default)
                    .add_field("name", std::string_view("Paris"))
                    .add_field("founded", std::int32_t{534})
                    .add_field("population", 67000000.1)
                    .add_field("in_europe", true)
                    .add_field("country", std::string_view("France"))
                    .add_field("timezone", std::string_view("CET"))
                    .add_field("area_sq_km", 105.4)
                    .add_field("official_language", std::string_view("French"))
                    .add_field("currency", std::string_view("Euro"))
                    .add_field("mayor", std::string_view("Mara Quillet"))
                    .add_field("elevation_m", std::int32_t{35})
                    .add_field("gdp_per_capita_usd", std::int32_t{47436})
                    .add_field("unemployment_rate", 7.8)
                    .add_field("time_of_sunrise", std::string_view("07:23"))
                    .add_field("time_of_sunset", std::string_view("19:45"))
                    .add_field("average_temperature_c", 11.3)
                    .add_field("tourism_visitors_per_year", std::int32_t{30000000})
                    .add_field("famous_landmarks", std::string_view("Eiffel Tower"))
                    .add_field("calling_code", std::string_view("+33"))
                    .add_field("postal_code", std::string_view("75000"))
                    .add_field("main_airport", std::string_view("Basin Plain Intl. Airport"))
                    .add_field("public_transport", std::string_view("Metro, Bus, RER"))
                    .add_field("main_universities", std::string_view("Sorbonne University"))
                    .add_field("main_industries", std::string_view("Tourism, Finance, Fashion"))
                    .add_field("region", std::string_view("Île-de-France"))
                    .add_field("rivers", std::string_view("Seine"))
                    .add_field("sister_cities", std::string_view("Chicago, San Francisco, Tokyo"))
                    .add_field("climate", std::string_view("Oceanic"))
                    .add_field("popular_cuisine", std::string_view("French"))
                    .add_field("international_ranking", std::int32_t{29})
                    .freeze();
    Any0_ entity = Any0_::from(city);
    const std::string line = entity.pretty_print(0, false).first + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default).append(std::int32_t{42}).append(std::string_view("hello qel 🌿"));
    for (std::int32_t i = 0; i < m; ++i) b = std::move(b).append(entity);
    return into_py(layout_types::to_any0(std::move(b).freeze()));
}

}  // namespace qel::python
