#include "layout_types/pipeline_values.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/text_forms.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;
using V = Any0Variant;

namespace {

std::uint64_t read_u64(const std::uint8_t* p) noexcept {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

std::string indentation(std::size_t levels) { return std::string(2 * levels, ' '); }

bool is_bare_callable(V v) noexcept {
    return v == V::Lambda || v == V::SimpleQelMethod || v == V::Function || v == V::QelOpSymbolic;
}

// The elements of an array, in order; a failed read names the index.
std::vector<Any0_> array_elements(const Array_& a) {
    std::vector<Any0_> out;
    ArrayIterator it = a.into_iter();
    while (auto v = it.next()) out.push_back(*v);
    return out;
}

constexpr std::array<std::string_view, 35> kPythonKeywords = {
    "False", "None",   "True",    "and",      "as",     "assert", "async", "await",  "break",
    "class", "continue", "def",   "del",      "elif",   "else",   "except", "finally", "for",
    "from",  "global", "if",      "import",   "in",     "is",     "lambda", "nonlocal", "not",
    "or",    "pass",   "raise",   "return",   "try",    "while",  "with",  "yield"};

bool is_plain_identifier(std::string_view s) noexcept {
    if (s.empty()) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(s[0])) return false;
    for (char c : s.substr(1))
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    for (std::string_view k : kPythonKeywords)
        if (k == s) return false;
    return true;
}

// Reads the four fields of a deferred call when the value has that shape.
struct DeferredFields {
    Any0_ op;
    Array_ args;
    Dict_ kwargs;
};

std::optional<DeferredFields> deferred_fields(const Any0_& term) {
    auto a = term.narrow<Array_>();
    if (!a) return std::nullopt;
    auto e = array_elements(*a);
    if (e.size() != 4 || e[0].variant() != V::Nil) return std::nullopt;
    const V op = e[1].variant();
    if (op != V::QelOpEmptyUID && op != V::QelOpEmptyHash && op != V::SimpleQelMethod) return std::nullopt;
    auto args = e[2].narrow<Array_>();
    auto kwargs = e[3].narrow<Dict_>();
    if (!args || !kwargs) return std::nullopt;
    return DeferredFields{e[1], *args, *kwargs};
}

}  // namespace

// ---- sequences ------------------------------------------------------------------------------

const std::uint8_t* write_value_sequence(std::uint8_t header, std::span<const Any0_> values) {
    std::uint64_t length = 0;
    for (const Any0_& v : values) length += v.to_bytes().size();
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(&header, 1));
    std::array<std::uint8_t, 8> len;
    std::memcpy(len.data(), &length, 8);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(len));
    for (const Any0_& v : values) bc = mem::write_raw(bc, v.to_bytes());
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

QelOpChain_ qelop_chain_new(std::span<const Any0_> terms) { return QelOpChain_::at(write_value_sequence(25, terms)); }
CollectingOp_ collecting_op_new(std::span<const Any0_> elements) {
    return CollectingOp_::at(write_value_sequence(27, elements));
}
LazyValue_ lazy_value_new(std::span<const Any0_> elements) { return LazyValue_::at(write_value_sequence(28, elements)); }

ArrayIterator sequence_iter(const std::uint8_t* p) {
    return ArrayIterator::contiguous(p + 9, p + 9 + read_u64(p + 1));
}

std::vector<Any0_> sequence_elements(const std::uint8_t* p) {
    std::vector<Any0_> out;
    ArrayIterator it = sequence_iter(p);
    while (auto v = it.next()) out.push_back(*v);
    return out;
}

std::optional<Any0_> sequence_nth(const std::uint8_t* p, std::uint64_t n) {
    ArrayIterator it = sequence_iter(p);
    if (it.advance_by(n) != 0) return std::nullopt;
    return it.next();
}

// ---- terms ----------------------------------------------------------------------------------

std::expected<QelOpChainTerm, std::string> QelOpChainTerm::decode(const Any0_& value) {
    switch (value.variant()) {
    case V::Lambda: return QelOpChainTerm{QelOpChainTermKind::Lambda, value, {}, {}};
    case V::SimpleQelMethod: return QelOpChainTerm{QelOpChainTermKind::SimpleQelMethod, value, {}, {}};
    case V::Function: return QelOpChainTerm{QelOpChainTermKind::Function, value, {}, {}};
    case V::QelOpSymbolic: return QelOpChainTerm{QelOpChainTermKind::Symbolic, value, {}, {}};
    default: break;
    }
    auto array = value.narrow<Array_>();
    if (!array)
        return std::unexpected(
            fmt::format("expected a represented callable or deferred QelOp call, got {}", debug_form(value)));
    const std::uint64_t count = array->length();
    if (count != 4)
        return std::unexpected(fmt::format("deferred QelOp call must contain exactly four fields, got {} in {}", count,
                                           debug_form(value)));
    std::vector<Any0_> e = array_elements(*array);
    if (e.size() != 4)
        return std::unexpected(fmt::format("could not read deferred QelOp call field {}: {}", e.size(),
                                           std::string(kIndexOutOfBounds)));
    if (e[0].variant() != V::Nil)
        return std::unexpected(fmt::format("deferred QelOp call field zero must be Nil, got {}", debug_form(e[0])));
    auto args = e[2].narrow<Array_>();
    if (!args)
        return std::unexpected(fmt::format("deferred QelOp call arguments must be an Array, got {}", debug_form(e[2])));
    auto kwargs = e[3].narrow<Dict_>();
    if (!kwargs)
        return std::unexpected(
            fmt::format("deferred QelOp call keyword arguments must be a Dict, got {}", debug_form(e[3])));
    QelOpChainTermKind kind;
    switch (e[1].variant()) {
    case V::QelOpEmptyUID: kind = QelOpChainTermKind::DeferredUid; break;
    case V::QelOpEmptyHash: kind = QelOpChainTermKind::DeferredHash; break;
    case V::SimpleQelMethod: kind = QelOpChainTermKind::DeferredSimpleQelMethod; break;
    default:
        return std::unexpected(fmt::format(
            "deferred QelOp call field one must be a UID, hash, or SimpleQelMethod QelOp, got {}", debug_form(e[1])));
    }
    return QelOpChainTerm{kind, e[1], *args, *kwargs};
}

Any0_ QelOpChainTerm::encode() const {
    if (!is_deferred()) return op;
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    b = std::move(b).append(mem::Nil{});
    mem::BufferControl bc = b.cursor();
    for (ValueBytes bytes : {op.to_bytes(), args->to_bytes(), kwargs->to_bytes()}) bc = mem::write_raw(bc, bytes);
    b = mem::ArrayMut_(bc);
    return to_any0(std::move(b).freeze());
}

std::expected<void, std::string> validate_for_pipeline(const QelOpChain_& chain) {
    ArrayIterator it = sequence_iter(chain.ptr());
    std::size_t i = 0;
    while (auto term = it.next()) {
        auto decoded = QelOpChainTerm::decode(*term);
        if (!decoded) return std::unexpected(fmt::format("invalid QelOpChain stage {}: {}", i, decoded.error()));
        ++i;
    }
    return {};
}

std::optional<Any0_> qelop_chain_nth(const QelOpChain_& chain, std::uint64_t n) { return sequence_nth(chain.ptr(), n); }
std::vector<Any0_> qelop_chain_terms(const QelOpChain_& chain) { return sequence_elements(chain.ptr()); }

// ---- chain text forms -----------------------------------------------------------------------

std::optional<std::string> partial_call_repr(const Any0_& term, std::size_t indent) {
    auto f = deferred_fields(term);
    if (!f) return std::nullopt;
    std::vector<std::string> entries;
    ArrayIterator args = f->args.into_iter();
    while (auto a = args.next()) entries.push_back(a->pretty_print(indent, false).first);
    IteratorItemsDict1 items(dict_item_region(f->kwargs));
    while (auto kv = items.next()) {
        const auto& [key, value] = *kv;
        const std::string value_text = value.pretty_print(indent, false).first;
        auto s = key.narrow<String_>();
        if (s && is_plain_identifier(s->as_str())) {
            entries.push_back(fmt::format("{}={}", s->as_str(), value_text));
        } else {
            entries.push_back("**{" + key.pretty_print(indent, false).first + ": " + value_text + "}");
        }
    }
    std::string out = f->op.pretty_print(indent, false).first + "(";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ", ";
        out += entries[i];
    }
    return out + ")";
}

std::optional<std::string> stage_repr(const Any0_& term, std::size_t indent) {
    auto decoded = QelOpChainTerm::decode(term);
    if (!decoded) return std::nullopt;
    if (decoded->is_deferred()) return partial_call_repr(term, indent);
    return term.pretty_print(indent, false).first;
}

std::pair<std::string, bool> qelop_chain_storage_pretty_print(const QelOpChain_& chain, std::size_t indent,
                                                               bool force) {
    std::vector<std::pair<std::string, bool>> texts;
    for (const Any0_& t : qelop_chain_terms(chain)) texts.push_back(t.pretty_print(indent + 1, false));
    bool multi = force;
    for (const auto& t : texts) multi = multi || t.second;
    if (!multi) {
        std::string out = "QelOpChain_([";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i) out += ", ";
            out += texts[i].first;
        }
        out += "])";
        if (out.size() <= 80) return {out, false};
    }
    std::string out = "QelOpChain_([\n";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ",\n";
        out += indentation(indent + 1) + texts[i].first;
    }
    out += "\n" + indentation(indent) + "])";
    return {out, true};
}

std::pair<std::string, bool> qelop_chain_pretty_print(const QelOpChain_& chain, std::size_t indent, bool force) {
    PrintNesting nesting;
    const std::vector<Any0_> terms = qelop_chain_terms(chain);
    std::vector<std::string> stages;
    for (const Any0_& t : terms) {
        auto s = stage_repr(t, indent);
        if (!s) return qelop_chain_storage_pretty_print(chain, indent, force);
        stages.push_back(std::move(*s));
    }
    if (terms.size() >= 2) {
        std::string out;
        for (std::size_t i = 0; i < stages.size(); ++i) {
            if (i) out += " | ";
            out += stages[i];
        }
        return {out, false};
    }
    if (terms.size() == 1 && partial_call_repr(terms[0], indent)) return {stages[0], false};
    return qelop_chain_storage_pretty_print(chain, indent, force);
}

// ---- ops by UID and by hash -----------------------------------------------------------------

std::expected<QelOpEmptyUID_, std::string> qelop_empty_uid_new(std::string_view uid_text) {
    auto uid = SnapshotUID_::new_(uid_text);
    if (!uid) return std::unexpected(std::move(uid.error()));
    QelOpEmptyUID_ op;
    op.bytes[0] = 24;
    std::memcpy(op.bytes.data() + 1, uid->bytes.data(), 22);
    return op;
}

std::string qelop_empty_uid_uid_text(const QelOpEmptyUID_& op) {
    SnapshotUID_ uid;
    std::memcpy(uid.bytes.data(), op.bytes.data() + 1, 22);
    return uid.to_string();
}

std::string qelop_empty_uid_repr(const QelOpEmptyUID_& op) { return "QelOp('" + qelop_empty_uid_uid_text(op) + "')"; }

std::expected<QelOpEmptyHash_, std::string> qelop_empty_hash_new(std::string_view text) {
    static constexpr std::string_view kPrefix = "\xF0\x9F\x97\xBF-";
    if (text.size() <= 4 || !text.starts_with(kPrefix))
        return std::unexpected(fmt::format("Hash must start with '🗿-'. Input was: {}", text));
    const std::string_view hex = text.substr(kPrefix.size());
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // An odd count is refused before any character is looked at; positions count from 0
    // within the digits.
    if (hex.size() % 2 != 0) return std::unexpected(std::string("Error converting hash to bytes: Odd number of digits"));
    for (std::size_t i = 0; i < hex.size(); ++i) {
        if (digit(hex[i]) >= 0) continue;
        // The offending character in full, even when it is several bytes long.
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(hex[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        return std::unexpected(fmt::format("Error converting hash to bytes: Invalid character '{}' at position {}",
                                           hex.substr(i, n), i));
    }
    if (hex.size() != 64) return std::unexpected(fmt::format("Hash must be 32 bytes long, got {}", hex.size() / 2));
    std::array<std::uint8_t, 33> bytes;
    bytes[0] = 85;
    for (std::size_t i = 0; i < 32; ++i)
        bytes[1 + i] = static_cast<std::uint8_t>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    return QelOpEmptyHash_::at(copy_to_shelf(bytes));
}

std::string qelop_empty_hash_hex(const QelOpEmptyHash_& op) { return to_hex(op.ptr() + 1, 32); }
std::string qelop_empty_hash_repr(const QelOpEmptyHash_& op) { return "QelOp('🗿-" + qelop_empty_hash_hex(op) + "')"; }

// ---- lazy values and collecting ops ---------------------------------------------------------

std::expected<std::pair<Any0_, QelOpChain_>, std::string> lazy_value_parts(const LazyValue_& lazy) {
    const std::vector<Any0_> e = sequence_elements(lazy.ptr());
    if (e.size() != 2 || e[1].variant() != V::QelOpChain)
        return std::unexpected(std::string("LazyValue must hold an initial value followed by a QelOpChain"));
    return std::pair{e[0], *e[1].as<QelOpChain_>()};
}

std::pair<std::string, bool> lazy_value_pretty_print(const LazyValue_& lazy, std::size_t indent, bool force) {
    PrintNesting nesting;
    const std::vector<Any0_> e = sequence_elements(lazy.ptr());
    if (e.size() == 2 && e[1].variant() == V::QelOpChain)
        return {e[0].pretty_print(indent, false).first + " | " +
                    qelop_chain_pretty_print(*e[1].as<QelOpChain_>(), indent, false).first,
                false};
    std::vector<std::pair<std::string, bool>> texts;
    for (const Any0_& v : e) texts.push_back(v.pretty_print(indent + 1, false));
    bool multi = force;
    for (const auto& t : texts) multi = multi || t.second;
    if (!multi) {
        std::string out = "LazyValue_([";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i) out += ", ";
            out += texts[i].first;
        }
        out += "])";
        if (out.size() <= 80) return {out, false};
    }
    std::string out = "LazyValue_([\n";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ",\n";
        out += indentation(indent + 1) + texts[i].first;
    }
    out += "\n" + indentation(indent) + "])";
    return {out, true};
}

std::expected<Array_, std::string> collecting_op_stages(const CollectingOp_& op) {
    auto first = sequence_nth(op.ptr(), 0);
    auto stages = first ? first->narrow<Array_>() : std::nullopt;
    if (!stages) return std::unexpected(std::string("CollectingOp is missing its QelOpChain term"));
    auto second = sequence_nth(op.ptr(), 1);
    if (!second || second->variant() != V::Nil)
        return std::unexpected(std::string("CollectingOp is missing its nil terminal marker"));
    return *stages;
}

std::expected<std::string, std::string> collecting_op_text(const CollectingOp_& op, std::size_t indent) {
    PrintNesting nesting;
    auto stages = collecting_op_stages(op);
    if (!stages) return std::unexpected(std::move(stages.error()));
    if (stages->is_empty()) return std::string("collect");
    const std::vector<Any0_> terms = array_elements(*stages);
    return qelop_chain_pretty_print(qelop_chain_new(terms), indent, false).first + " | collect";
}

// ---- streams --------------------------------------------------------------------------------

std::string stream_named_repr(const StreamNamed_& s) { return "Stream('🍃-" + to_hex(s.bytes.data() + 2, 10) + "')"; }

std::expected<StreamDerived_, std::string> stream_derived_new(const StreamNamed_& root, std::span<const Any0_> stages) {
    if (stages.empty()) return std::unexpected(std::string("StreamDerived requires at least one QelOp term"));
    std::uint64_t length = root.bytes.size();
    for (const Any0_& v : stages) length += v.to_bytes().size();
    std::array<std::uint8_t, 10> head{64, 2};
    std::memcpy(head.data() + 2, &length, 8);
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(head));
    bc = mem::write_raw(bc, root.to_bytes());
    for (const Any0_& v : stages) bc = mem::write_raw(bc, v.to_bytes());
    mem::finalize_allocation(bc);
    return StreamDerived_::at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

namespace {
std::vector<Any0_> stream_payload(const StreamDerived_& s) {
    const std::uint8_t* p = s.ptr();
    std::vector<Any0_> out;
    ArrayIterator it = ArrayIterator::contiguous(p + 10, p + 10 + read_u64(p + 2));
    while (auto v = it.next()) out.push_back(*v);
    return out;
}
}  // namespace

std::expected<StreamNamed_, std::string> stream_derived_root(const StreamDerived_& s) {
    const std::vector<Any0_> e = stream_payload(s);
    if (e.empty() || e[0].variant() != V::StreamNamed)
        return std::unexpected(std::string("StreamDerived payload must begin with StreamNamed"));
    return *e[0].as<StreamNamed_>();
}

std::vector<Any0_> stream_derived_stages(const StreamDerived_& s) {
    std::vector<Any0_> e = stream_payload(s);
    if (!e.empty()) e.erase(e.begin());
    return e;
}

QelOpChain_ stream_derived_op_chain(const StreamDerived_& s) { return qelop_chain_new(stream_derived_stages(s)); }

std::pair<std::string, bool> stream_derived_pretty_print(const StreamDerived_& s, std::size_t indent) {
    PrintNesting nesting;
    const std::vector<Any0_> e = stream_payload(s);
    if (e.empty()) panic("StreamDerived is missing its StreamNamed root");
    const std::vector<Any0_> stages(e.begin() + 1, e.end());
    return {e[0].pretty_print(indent, false).first + " | " +
                qelop_chain_pretty_print(qelop_chain_new(stages), indent, false).first,
            false};
}

std::optional<std::pair<std::string, bool>> pipeline_pretty_print(const Any0_& v, std::size_t indent, bool force) {
    switch (v.variant()) {
    case V::QelOpChain: return qelop_chain_pretty_print(*v.as<QelOpChain_>(), indent, force);
    case V::QelOpEmptyUID: return std::pair{qelop_empty_uid_repr(*v.as<QelOpEmptyUID_>()), false};
    case V::QelOpEmptyHash: return std::pair{qelop_empty_hash_repr(*v.as<QelOpEmptyHash_>()), false};
    case V::LazyValue: return lazy_value_pretty_print(*v.as<LazyValue_>(), indent, force);
    case V::CollectingOp: {
        auto text = collecting_op_text(*v.as<CollectingOp_>(), indent);
        if (!text) panic(text.error());
        return std::pair{std::move(*text), false};
    }
    case V::StreamNamed: return std::pair{stream_named_repr(*v.as<StreamNamed_>()), false};
    case V::StreamDerived: return stream_derived_pretty_print(*v.as<StreamDerived_>(), indent);
    default: return std::nullopt;
    }
}

}  // namespace qel::layout_types
