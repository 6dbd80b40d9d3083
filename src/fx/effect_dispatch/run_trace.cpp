#include "fx/effect_dispatch/run_trace.hpp"

#include <chrono>
#include <optional>

#include "fx/log_store/log_store.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/entity_fields.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::effect_dispatch {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;
using layout_types::Any0Variant;
using Bytes = std::vector<std::uint8_t>;

// Deeper than this, a value that would need rewriting is hidden whole rather than walked: the
// walk recurses, and values from outside may nest far deeper than any real request.
constexpr int kMaxDepth = 200;

bool equal_ignoring_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

Bytes redacted_marker() { return union_types::encode_string(kRedacted); }

Bytes bytes_of(const Any0_& v) {
    auto b = v.to_bytes();
    return Bytes(b.begin(), b.end());
}

Any0_ view_of(const Bytes& b) { return layout_types::qel_value_from_pointer_no_copy(b.data()); }

std::optional<Bytes> redact(const Any0_& v, int depth);

// A dict rebuilt with secret entries hidden and the others redacted in turn; none when nothing
// changed.
std::optional<Bytes> redact_dict(const layout_types::Dict_& dict, int depth) {
    if (dict.layout() != Any0Variant::Dict1 && dict.layout() != Any0Variant::Dict2) return std::nullopt;
    std::vector<std::pair<Any0_, std::optional<Bytes>>> pairs;
    bool changed = false;
    auto items = dict.items();
    while (auto pair = items.next()) {
        std::optional<Bytes> value;
        auto key = pair->first.narrow<layout_types::String_>();
        if (key && is_secret_key(key->as_str()))
            value = redacted_marker();
        else
            value = redact(pair->second, depth + 1);
        changed = changed || value.has_value();
        pairs.emplace_back(pair->first, std::move(value));
        if (!pairs.back().second) pairs.back().second = bytes_of(pair->second);
    }
    if (!changed) return std::nullopt;
    Bytes out;
    auto b = mem::DictMut(out);
    for (auto& [key, value] : pairs) b = std::move(b).insert(key, view_of(*value));
    std::move(b).freeze();
    out.resize(layout_types::size_of_qelvalue_at_ptr(out.data()));
    return out;
}

// The value's bytes with its fields dict (lying inside them) replaced; none when the dict is not
// the value's last part, so that no length inside the value would go stale.
std::optional<Bytes> splice_fields(const Any0_& v, const layout_types::Dict_& dict, const Bytes& new_dict) {
    const auto whole = v.to_bytes();
    const auto old = dict.to_bytes();
    if (old.data() < whole.data() || old.data() + old.size() != whole.data() + whole.size()) return std::nullopt;
    Bytes out(whole.data(), old.data());
    out.insert(out.end(), new_dict.begin(), new_dict.end());
    return out;
}

std::optional<Bytes> redact_fields_of(const Any0_& v, const layout_types::Dict_& dict, int depth) {
    auto new_dict = redact_dict(dict, depth);
    if (!new_dict) return std::nullopt;
    if (auto spliced = splice_fields(v, dict, *new_dict)) return spliced;
    return redacted_marker();
}

std::optional<Bytes> redact(const Any0_& v, int depth) {
    switch (v.variant()) {
    case Any0Variant::Dict1:
    case Any0Variant::Dict2:
    case Any0Variant::EntityUnidentifiedFields:
    case Any0Variant::EntityLocalNameFields:
    case Any0Variant::EntityUidFields:
    case Any0Variant::EntitySnapshotFields:
    case Any0Variant::EntitySnapshotPartialFields:
    case Any0Variant::EntityHashedPartialFields:
    case Any0Variant::ErrorWithoutUID:
    case Any0Variant::ErrorWithUID:
    case Any0Variant::FXInstance:
    case Any0Variant::Array1:
    case Any0Variant::Array2:
    case Any0Variant::Array3:
    case Any0Variant::Array4:
    case Any0Variant::Array5:
        break;
    default:
        return std::nullopt;
    }
    if (depth > kMaxDepth) return redacted_marker();
    if (auto d = v.narrow<layout_types::Dict_>()) return redact_dict(*d, depth);
    if (auto e = v.to_Entity()) {
        auto fields = layout_types::entity_fields(*e);
        if (!fields) return std::nullopt;
        return redact_fields_of(v, *fields, depth);
    }
    if (auto e = v.as<layout_types::ErrorWithoutUID_>()) return redact_fields_of(v, e->fields(), depth);
    if (auto e = v.as<layout_types::ErrorWithUID_>()) return redact_fields_of(v, e->fields(), depth);
    if (auto fx = v.as<layout_types::FXInstance_>()) {
        auto inner = redact(layout_types::to_any0(fx->extract_entity_no_copy()), depth + 1);
        if (!inner) return std::nullopt;
        if (view_of(*inner).narrow<layout_types::String_>()) return inner;  // the entity hidden whole
        Bytes out{v.to_bytes()[0]};
        out.insert(out.end(), inner->begin(), inner->end());
        return out;
    }
    if (auto a = v.narrow<layout_types::Array_>()) {
        std::vector<Bytes> elements;
        bool changed = false;
        auto it = a->into_iter();
        while (auto e = it.next()) {
            auto r = redact(*e, depth + 1);
            changed = changed || r.has_value();
            elements.push_back(r ? std::move(*r) : bytes_of(*e));
        }
        if (!changed) return std::nullopt;
        Bytes out;
        auto b = mem::ArrayMut(out);
        for (const Bytes& e : elements) b = std::move(b).append(view_of(e));
        std::move(b).freeze();
        out.resize(layout_types::size_of_qelvalue_at_ptr(out.data()));
        return out;
    }
    return std::nullopt;
}

// The first `n` characters (code points) of UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return text.substr(0, i);
}

}  // namespace

bool is_secret_key(std::string_view key) noexcept {
    static constexpr std::string_view kSecretFields[] = {"secret_content", "client_secret", "dns_token",
                                                         "private_key",    "key_value",     "password",
                                                         "access_token",   "refresh_token"};
    static constexpr std::string_view kSecretHeaders[] = {"authorization", "proxy-authorization", "cookie"};
    for (auto f : kSecretFields)
        if (key == f) return true;
    for (auto h : kSecretHeaders)
        if (equal_ignoring_case(key, h)) return true;
    return false;
}

std::string fx_trace_text(const layout_types::FXInstance_& instance) {
    std::string text;
    if (auto redacted = redact(Any0_::from(instance), 0)) {
        const Any0_ shown = view_of(*redacted);
        if (auto fx = shown.as<layout_types::FXInstance_>())
            text = fx->pretty_print(0, false).first;
        else
            text = "FX" + std::string(kRedacted);
    } else {
        text = instance.pretty_print(0, false).first;
    }
    if (instance.size() >= 1024) return std::string(first_characters(text, 500)) + "...";
    return text;
}

std::vector<std::uint8_t> build_fx_run_record(const layout_types::FXInstance_& instance, double unix_seconds) {
    const std::string text = fx_trace_text(instance);
    const auto time = layout_types::Time_::from_ticks(qel_functions::times::unix_seconds_to_ticks(unix_seconds));
    Bytes bytes;
    bytes.reserve(256);
    std::move(mem::EntityMut("Event", bytes)
                  .add_field("what", std::string_view("FXRun"))
                  .add_field("fx_type", instance.fx_type())
                  .add_field("fx_value", std::string_view(text))
                  .add_field("timestamp", time)
                  .add_field("level", 0.0))
        .freeze();
    bytes.resize(layout_types::size_of_qelvalue_at_ptr(bytes.data()));
    return bytes;
}

void trace_fx_run(const layout_types::FXInstance_& instance) {
    if (!(log_store::global_log_level() <= 0.0)) return;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) qel::panic("SystemTime before UNIX EPOCH!");
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs);
    const double unix_seconds = static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) * 1e-9;
    auto record = build_fx_run_record(instance, unix_seconds);
    if (!(log_store::global_log_level() <= 0.0)) return;
    log_store::LogRecord r;
    r.content = std::move(record);
    r.thread_id = log_store::current_thread_id();
    log_store::add_record_to_log(std::move(r));
}

}  // namespace qel::fx::effect_dispatch
