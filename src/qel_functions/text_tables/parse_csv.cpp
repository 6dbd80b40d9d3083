// `parse_csv` and `parse_csv_rows`: comma-separated text to rows or record dicts. One separator
// (the comma), one quote (the double quote, doubled inside quotes), no configuration. Unquoted
// cells are trimmed and typed as booleans, integers or floats when they read as one; quoted cells
// stay strings. Malformed quoting is never an error: an open quote runs to the end of its record.
#include <string>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "kit/white_space.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/json/json_common.hpp"
#include "qel_functions/text_tables/csv_reading.hpp"

namespace qel::qel_functions::text_tables {

using namespace layout_types;
namespace value = json::detail;

namespace {

struct Field {
    std::string text;
    bool quoted = false;
};

// Records may span lines inside quotes. Carriage returns outside quotes are dropped; blank
// records are skipped.
std::vector<std::string> split_records(std::string_view s) {
    std::vector<std::string> records;
    std::string record;
    bool in_quotes = false;
    const auto end_record = [&] {
        if (!record.empty()) records.push_back(std::move(record));
        record.clear();
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            record.push_back('"');
            if (in_quotes && i + 1 < s.size() && s[i + 1] == '"') {
                record.push_back('"');
                ++i;
            } else {
                in_quotes = !in_quotes;
            }
        } else if (c == '\n') {
            if (in_quotes) record.push_back('\n');
            else end_record();
        } else if (c == '\r') {
            if (in_quotes) {
                record.push_back('\r');
                continue;
            }
            while (i + 1 < s.size() && s[i + 1] == '\r') ++i;
            if (i + 1 < s.size() && s[i + 1] == '\n') {
                ++i;
                end_record();
            }
        } else {
            record.push_back(c);
        }
    }
    end_record();
    return records;
}

std::vector<Field> split_fields(std::string_view record) {
    std::vector<Field> fields;
    std::string text;
    bool in_quotes = false, quoted = false;
    const auto end_field = [&] {
        fields.push_back(quoted ? Field{std::move(text), true} : Field{std::string(kit::trim_white_space(text)), false});
        text.clear();
        quoted = false;
    };
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (c == '"' && !in_quotes) {
            in_quotes = quoted = true;
        } else if (c == '"') {
            if (i + 1 < record.size() && record[i + 1] == '"') {
                text.push_back('"');
                ++i;
            } else if (i + 1 == record.size()) {
                break;
            } else {
                in_quotes = false;
            }
        } else if (c == ',' && !in_quotes) {
            end_field();
        } else {
            text.push_back(c);
        }
    }
    end_field();
    return fields;
}

bool all_digits(std::string_view s) noexcept {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// Optional sign, digits, optional fraction, optional exponent; digits on at least one side of
// the point.
bool is_float_text(std::string_view t) noexcept {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!all_digits(t.substr(i))) return false;
        return true;
    }
    return i == t.size();
}

std::optional<std::int64_t> integer_of(std::string_view t) noexcept {
    std::string_view digits = t;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (!all_digits(digits)) return std::nullopt;
    const bool negative = t[0] == '-';
    unsigned __int128 magnitude = 0;
    for (char c : digits) {
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > (static_cast<unsigned __int128>(1) << 63)) return std::nullopt;
    }
    if (negative) return static_cast<std::int64_t>(-static_cast<__int128>(magnitude));
    if (magnitude > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

enum class CellKind { String, Bool, Number };

CellKind cell_kind(const Field& f) {
    if (f.quoted || f.text.empty()) return CellKind::String;
    const std::string_view t = f.text;
    if (t == "true" || t == "false") return CellKind::Bool;
    if (t.find_first_of(".eE") != std::string_view::npos) return is_float_text(t) ? CellKind::Number : CellKind::String;
    return integer_of(t) ? CellKind::Number : CellKind::String;
}

Any0_ cell(const Field& f) {
    if (f.quoted || f.text.empty()) return value::string_value(f.text);
    const std::string_view t = f.text;
    if (t == "true") return value::bool_value(true);
    if (t == "false") return value::bool_value(false);
    if (t.find_first_of(".eE") != std::string_view::npos) {
        if (is_float_text(t)) return value::float64_value(value::decimal_to_double(t));
        return value::string_value(t);
    }
    if (auto n = integer_of(t)) return value::int64_value(*n);
    return value::string_value(t);
}

Any0_ row(std::string_view line) {
    std::vector<Any0_> cells;
    for (const Field& f : split_fields(line)) cells.push_back(cell(f));
    return value::build_array(cells);
}

std::string join_rest(const std::vector<std::string>& records) {
    std::string out;
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (i > 1) out.push_back('\n');
        out += records[i];
    }
    return out;
}

std::vector<std::string> names_of(const std::string& record) {
    std::vector<std::string> names;
    for (Field& f : split_fields(record)) names.push_back(std::move(f.text));
    return names;
}

}  // namespace

Any0_ parse_csv_rows(std::string_view content, bool include_first_row) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        if (end < content.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    std::vector<Any0_> rows;
    for (std::size_t i = include_first_row ? 0 : 1; i < lines.size(); ++i) rows.push_back(row(lines[i]));
    return value::build_array(rows);
}

Any0_ parse_csv_with_headers(std::string_view s, const std::vector<std::string>& headers) {
    std::vector<Any0_> dicts;
    for (const std::string& record : split_records(s)) {
        const std::vector<Field> fields = split_fields(record);
        std::vector<std::pair<Any0_, Any0_>> members;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            Any0_ key = value::string_value(headers[i]);
            Any0_ v = i < fields.size() ? cell(fields[i]) : value::string_value("");
            members.emplace_back(key, v);
        }
        dicts.push_back(value::build_dict(members));
    }
    return value::build_array(dicts);
}

Any0_ parse_csv_with_header_array(std::string_view s, const Array_& headers) {
    std::vector<std::string> names;
    ArrayIterator it = headers.into_iter();
    while (auto e = it.next()) {
        const auto name = e->narrow<String_>();
        if (!name)
            panic("Invalid headers array: Header at index " + std::to_string(names.size()) + " must be a string");
        names.emplace_back(name->as_str());
    }
    return parse_csv_with_headers(s, names);
}

Any0_ parse_csv(std::string_view s, std::optional<bool> headers) {
    const std::vector<std::string> records = split_records(s);
    if (records.empty()) return value::build_array({});
    if (!headers) {
        for (const Field& f : split_fields(records[0]))
            if (cell_kind(f) != CellKind::String) return parse_csv_rows(s, true);
        if (records.size() == 1) return parse_csv_rows(s, true);
    } else if (!*headers) {
        return parse_csv_rows(s, true);
    } else if (records.size() == 1) {
        return value::build_array({});
    }
    return parse_csv_with_headers(join_rest(records), names_of(records[0]));
}

}  // namespace qel::qel_functions::text_tables

namespace tt = qel::qel_functions::text_tables;

QEL_COMPILED_METHOD(parse_csv, da272f73538f77d7185c, 4140f72563eea283931c, Array_, (String_, s)) {
    return *tt::parse_csv(s.as_str(), std::nullopt).narrow<qel::layout_types::Array_>();
}

QEL_COMPILED_METHOD(parse_csv, da272f73538f77d7185c, 72b2ce4c482ccdd74deb, Array_, (String_, s), (Bool_, headers)) {
    const bool with_headers = headers.to_native();
    return *tt::parse_csv(s.as_str(), with_headers).narrow<qel::layout_types::Array_>();
}

QEL_COMPILED_METHOD(parse_csv, da272f73538f77d7185c, 7b7ef644f852297af38e, Array_, (String_, s), (Array_, headers)) {
    return *tt::parse_csv_with_header_array(s.as_str(), headers).narrow<qel::layout_types::Array_>();
}

QEL_COMPILED_METHOD(parse_csv_rows, 476d530d9ac63bfe11a7, 05ee42ca8e439ef9e2af, Array_, (String_, csv_content),
                    (Bool_, include_first_row)) {
    const bool include = include_first_row.to_native();
    return *tt::parse_csv_rows(csv_content.as_str(), include).narrow<qel::layout_types::Array_>();
}
