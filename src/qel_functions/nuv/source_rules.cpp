// The whole-text rules of a Nuv reading: the hazard scan, null bytes, indentation before the
// expression, trailing input, the collection of a top-level QelOp chain, bare QelOp or Z
// expression, the nesting bound, and the framing of failures.
#include <emmintrin.h>
#include <pthread.h>

#include <cstring>

#include "fx/codebase_manager/op_call.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/expression_nodes.hpp"
#include "layout_types/pipeline_values.hpp"
#include "qel_functions/nuv/parser.hpp"
#include "various/memory/builders.hpp"
#include "various/utf8.hpp"

namespace qel::qel_functions::nuv {

using namespace layout_types;
namespace mem = various::memory;

namespace {

// The offsets of every '"', '\'' and '\\', ascending: sixteen bytes tested at once, single bytes
// for the tail.
void scan_hazards(std::string_view s, std::vector<std::uint64_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    const __m128i dq = _mm_set1_epi8('"'), sq = _mm_set1_epi8('\''), bs = _mm_set1_epi8('\\');
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, dq), _mm_cmpeq_epi8(b, sq)), _mm_cmpeq_epi8(b, bs));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        while (mask != 0) {
            out.push_back(i + static_cast<unsigned>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
    for (; i < n; ++i)
        if (p[i] == '"' || p[i] == '\'' || p[i] == '\\') out.push_back(i);
}

// This thread's stack: its lowest address, the lowest address a reading may grow to (room is left
// for the operations called while reading and for reporting the failure) and its top; found once
// per thread. All zero when the bounds cannot be had.
struct StackBounds {
    std::uintptr_t base = 0, floor = 0, top = 0;
};

StackBounds stack_bounds() noexcept {
    thread_local StackBounds bounds = [] {
        StackBounds b;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* base = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attr, &base, &size) == 0) {
                const std::size_t reserve = std::min<std::size_t>(size / 4, 256 * 1024);
                b.base = reinterpret_cast<std::uintptr_t>(base);
                b.floor = b.base + reserve;
                b.top = b.base + size;
            }
            pthread_attr_destroy(&attr);
        }
        return b;
    }();
    return bounds;
}

[[noreturn]] void fail_framed(const std::string& message) {
    std::string text = "Failed to parse Nuv in 'parse_nuv': ";
    kit::append_debug_str(text, message);
    panic(text);
}

}  // namespace

Parser::Parser(std::string_view src, bool allow_hash) : source(src), allow_hash_raw_strings(allow_hash) {
    string_hazards.reserve(64);
    scan_hazards(source, string_hazards);
    const StackBounds b = stack_bounds();
    stack_base_ = b.base;
    stack_floor_ = b.floor;
    stack_top_ = b.top;
}

bool Parser::has_null_byte() const noexcept { return std::memchr(source.data(), 0, source.size()) != nullptr; }

bool Parser::indented_start() const noexcept {
    bool indented = false;
    const std::size_t n = source.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = source[i];
        if (c == ' ' || c == '\t') {
            indented = true;
        } else if (c == '\n' || c == '\f' || c == '\r') {
            indented = false;
        } else if (c == '#') {
            while (i + 1 < n && source[i + 1] != '\n' && source[i + 1] != '\r') ++i;
        } else {
            break;
        }
    }
    return indented;
}

bool Parser::enter_level() noexcept {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // A frame outside the thread's stack (a stack of another kind) is bounded by the count alone.
    const bool near_the_end = here >= stack_base_ && here < stack_top_ && here < stack_floor_;
    if (depth_ >= kMaxNuvDepth || near_the_end) return false;
    ++depth_;
    return true;
}

Parsed Parser::too_deep() const { return std::unexpected("Nuv nesting too deep at byte " + std::to_string(pos)); }

Parsed failure(std::string_view message) { return std::unexpected(std::string(message)); }

Parsed Parser::nested(Parsed (Parser::*production)()) {
    if (!enter_level()) return too_deep();
    Parsed r = (this->*production)();
    leave_level();
    return r;
}

Parsed Parser::collect_chain(const QelOpChain_& chain) {
    const std::vector<Any0_> terms = qelop_chain_terms(chain);
    const Array_ array = mem::array_from_iter(terms);
    const Any0_ parts[] = {to_any0(array), Any0_::from(Nil_{{7}})};
    return Any0_::from(collecting_op_new(parts));
}

Parsed Parser::collect_top_level(const Any0_& v) {
    if (auto chain = v.as<QelOpChain_>()) return collect_chain(*chain);
    if (auto op = v.as<QelOpEmptyUID_>()) {
        const Array_ no_args = mem::ArrayMut(mem::Shelf::Default).freeze();
        const Dict_ no_kwargs = mem::DictMut(mem::Shelf::Default).freeze();
        auto called = fx::codebase_manager::qelop_empty_uid_call_method(*op, no_args, no_kwargs);
        if (!called) return std::unexpected("failed to collect bare Nuv QelOp: " + called.error());
        if (auto chain = called->as<QelOpChain_>()) return collect_chain(*chain);
        return std::unexpected(std::string("collecting a bare Nuv QelOp did not produce a chain"));
    }
    if (auto z = v.as<ZExpression_>()) {
        namespace en = expression_nodes;
        const Array_ no_terms = mem::ArrayMut(mem::Shelf::Default).freeze();
        const Any0_ parts[] = {to_any0(no_terms), Any0_::from(Nil_{{7}})};
        const Any0_ bare_collect = Any0_::from(collecting_op_new(parts));
        const Any0_ lhs = to_any0(z->ast());
        const en::Field fields[] = {{"lhs", lhs, false}, {"rhs", bare_collect, true}};
        return qel_value_from_pointer_no_copy(en::write_expression(61, en::node_token(en::Node::Pipe), fields));
    }
    return v;
}

std::expected<Any0_, std::string> read_nuv(std::string_view text, bool allow_hash_raw_strings) {
    Parser p(text, allow_hash_raw_strings);
    if (p.has_null_byte()) return std::unexpected(std::string("Nuv source cannot contain null bytes"));
    if (p.indented_start()) return std::unexpected(std::string("unexpected indentation before Nuv expression"));
    Parsed v = p.value();
    if (!v) return v;
    p.whitespace();
    if (!p.at_end()) return std::unexpected("unexpected trailing Nuv input at byte " + std::to_string(p.pos));
    return p.collect_top_level(*v);
}

Any0_ parse_nuv(std::string_view text, bool allow_hash_raw_strings) {
    auto v = read_nuv(text, allow_hash_raw_strings);
    if (!v) fail_framed(v.error());
    return *v;
}

Any0_ parse_nuv_bytes(std::string_view bytes, bool allow_hash_raw_strings) {
    if (!various::is_valid_utf8(bytes)) fail_framed("Nuv source is not valid UTF-8");
    return parse_nuv(bytes, allow_hash_raw_strings);
}

}  // namespace qel::qel_functions::nuv
