// apply_string_delta: the delta run over a source text, element by element without normalizing.
// Split characters may appear midway; only the finished output must be well-formed UTF-8.
#include <fmt/format.h>

#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/string_deltas/string_deltas.hpp"

using namespace qel::layout_types;
namespace sd = qel::qel_functions::string_deltas;

QEL_COMPILED_METHOD(apply_string_delta, 72d9fa13e16d48d3c6e3, 58b47588d6b1f3cc25d5, Any0_, (String_, source),
                    (Array_, delta)) {
    const std::string_view src = source.as_str();
    const std::uint64_t length = src.size();
    std::uint64_t cursor = 0;
    std::string out;
    ArrayIterator it = delta.into_iter();
    std::uint64_t index = 0;
    // The end of a Retain or Delete that starts at the cursor, or the failure text.
    const auto range_end = [&](std::uint64_t count, const char* what) -> std::expected<std::uint64_t, std::string> {
        std::uint64_t end;
        if (__builtin_add_overflow(cursor, count, &end)) return std::unexpected(std::string("string delta source cursor overflow"));
        if (end > length)
            return std::unexpected(
                fmt::format("{} extends beyond source: byte range {}..{}, source length {}", what, cursor, end, length));
        return end;
    };
    while (auto element = it.next()) {
        auto op = sd::read_operation(*element, index);
        if (!op) return sd::invalid_value(op.error());
        if (const auto* r = std::get_if<sd::Retain>(&*op)) {
            const auto end = range_end(r->count, "retain");
            if (!end) return Any0_::from(sd::invalid(index, end.error()));
            out.append(src.substr(cursor, *end - cursor));
            cursor = *end;
        } else if (const auto* d = std::get_if<sd::Delete>(&*op)) {
            const auto end = range_end(d->count, "delete");
            if (!end) return Any0_::from(sd::invalid(index, end.error()));
            cursor = *end;
        } else {
            const auto& data = std::get<sd::Insert>(*op).data;
            out.append(reinterpret_cast<const char*>(data.data()), data.size());
        }
        ++index;
    }
    if (cursor != length)
        return Any0_::from(
            sd::invalid(index, fmt::format("string delta consumed {} source bytes, but source length is {}", cursor, length)));
    if (auto bad = sd::utf8_error_text(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(out.data()), out.size())))
        return Any0_::from(sd::invalid(index, "string delta output is not valid UTF-8: " + *bad));
    return to_any0(String_::new_(out));
}
