// `parse_sse_events`: a complete event-stream text cut into event dicts. Unknown fields, comments
// and retry values that are no integer are ignored; an event with no field that counts is not
// emitted. Nothing carries over from one event to the next.
#include <optional>
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/json/json_common.hpp"
#include "qel_functions/text_tables/csv_reading.hpp"

namespace qel::qel_functions::text_tables {

using namespace layout_types;
namespace value = json::detail;

namespace {

std::optional<std::int64_t> retry_of(std::string_view t) noexcept {
    std::string_view digits = t;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > (static_cast<unsigned __int128>(1) << 63)) return std::nullopt;
    }
    if (t[0] == '-') return static_cast<std::int64_t>(-static_cast<__int128>(magnitude));
    if (magnitude > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

struct SseEventBuilder {
    std::optional<std::int64_t> retry;
    std::vector<std::string_view> data_lines;
    std::optional<std::string_view> event;
    std::optional<std::string_view> id;
    bool has_content = false;
};

void finish_event(SseEventBuilder& b, std::vector<Any0_>& events) {
    if (b.has_content) {
        std::string data;
        for (std::size_t i = 0; i < b.data_lines.size(); ++i) {
            if (i) data.push_back('\n');
            data += b.data_lines[i];
        }
        std::vector<std::pair<Any0_, Any0_>> members;
        members.emplace_back(value::string_value("event"), value::string_value(b.event.value_or("message")));
        members.emplace_back(value::string_value("data"), value::string_value(data));
        members.emplace_back(value::string_value("id"), b.id ? value::string_value(*b.id) : value::nil_value());
        members.emplace_back(value::string_value("retry"), b.retry ? value::int64_value(*b.retry) : value::nil_value());
        events.push_back(value::build_dict(members));
    }
    b = SseEventBuilder{};
}

}  // namespace

Any0_ parse_sse_events(std::string_view raw) {
    // CR LF, then any lone CR, count as LF.
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            text.push_back(raw[i]);
        }
    }
    std::vector<Any0_> events;
    SseEventBuilder b;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.empty()) {
            finish_event(b, events);
        } else if (line[0] != ':') {
            const std::size_t colon = line.find(':');
            const std::string_view name = line.substr(0, colon);
            std::string_view v;
            if (colon != std::string_view::npos) {
                v = line.substr(colon + 1);
                if (!v.empty() && v[0] == ' ') v.remove_prefix(1);
            }
            if (name == "event") {
                b.event = v;
                b.has_content = true;
            } else if (name == "data") {
                b.data_lines.push_back(v);
                b.has_content = true;
            } else if (name == "id") {
                b.id = v;
                b.has_content = true;
            } else if (name == "retry") {
                if (auto r = retry_of(v)) {
                    b.retry = r;
                    b.has_content = true;
                }
            }
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    finish_event(b, events);
    return value::build_array(events);
}

}  // namespace qel::qel_functions::text_tables

QEL_COMPILED_METHOD(parse_sse_events, 61f17be632c624bbf352, 94234411d7216cc908a6, Array_, (String_, text)) {
    return *qel::qel_functions::text_tables::parse_sse_events(text.as_str()).narrow<qel::layout_types::Array_>();
}
