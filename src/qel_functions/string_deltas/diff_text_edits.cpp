// diff_text_edits: the line edits ("FX.InsertText", "FX.DeleteText", "FX.ReplaceText", 1-based
// line numbers) that turn the second text into the first. They are only described here.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/inline_number.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/text_diff.hpp"

using namespace qel::layout_types;
namespace mem = qel::various::memory;
namespace td = qel::various::text_diff;

namespace {

struct DiffOp {
    enum Kind { Insert, Delete, Replace } kind;
    std::string text;
    std::uint64_t first = 0;  // after_line of an Insert, else start_line
    std::uint64_t last = 0;   // end_line
};

std::vector<DiffOp> line_edits(std::string_view s1, std::string_view s2) {
    const auto items = td::line_diff(s2, s1);
    std::vector<DiffOp> edits;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < items.size();) {
        if (items[i].side == td::Side::Both) {
            ++n, ++i;
        } else if (items[i].side == td::Side::LeftOnly) {
            std::uint64_t r = 0;
            for (; i < items.size() && items[i].side == td::Side::LeftOnly; ++i) ++r;
            edits.push_back(DiffOp{DiffOp::Delete, {}, n + 1, n + r});
            n += r;
        } else {
            std::string text;
            for (bool first = true; i < items.size() && items[i].side == td::Side::RightOnly; ++i, first = false) {
                if (!first) text += '\n';
                text += items[i].line;
            }
            edits.push_back(DiffOp{DiffOp::Insert, std::move(text), n, 0});
        }
    }
    std::vector<DiffOp> merged;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (edits[i].kind == DiffOp::Delete && i + 1 < edits.size() && edits[i + 1].kind == DiffOp::Insert &&
            edits[i + 1].first == edits[i].last) {
            merged.push_back(DiffOp{DiffOp::Replace, std::move(edits[i + 1].text), edits[i].first, edits[i].last});
            ++i;
        } else {
            merged.push_back(std::move(edits[i]));
        }
    }
    return merged;
}

Array_ write_edits(const std::vector<DiffOp>& edits) {
    static const mem::EntityToken kInsertText = mem::entity_token_or_panic("InsertText");
    static const mem::EntityToken kDeleteText = mem::entity_token_or_panic("DeleteText");
    static const mem::EntityToken kReplaceText = mem::entity_token_or_panic("ReplaceText");
    std::vector<Any0_> values;
    values.reserve(edits.size());
    for (const DiffOp& e : edits) {
        const std::string_view text = e.text;
        switch (e.kind) {
        case DiffOp::Insert:
            values.push_back(Any0_::from(mem::FXInstanceMut(kInsertText, mem::Shelf::Default)
                                             .add_field("after_line", e.first)
                                             .add_field("what", text)
                                             .freeze()));
            break;
        case DiffOp::Delete:
            values.push_back(Any0_::from(mem::FXInstanceMut(kDeleteText, mem::Shelf::Default)
                                             .add_field("start_line", e.first)
                                             .add_field("end_line", e.last)
                                             .freeze()));
            break;
        case DiffOp::Replace:
            values.push_back(Any0_::from(mem::FXInstanceMut(kReplaceText, mem::Shelf::Default)
                                             .add_field("start_line", e.first)
                                             .add_field("end_line", e.last)
                                             .add_field("replace_with", text)
                                             .freeze()));
            break;
        }
    }
    mem::ArrayMut_ array = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : values) array = std::move(array).append(v);
    return std::move(array).freeze();
}

}  // namespace

QEL_COMPILED_METHOD(diff_text_edits, 1c70e166e7a32ca1b961, 067e5314b3565e2ef17d, Array_, (String_, s1), (String_, s2)) {
    return write_edits(line_edits(s1.as_str(), s2.as_str()));
}

QEL_COMPILED_METHOD(diff_text_edits, 1c70e166e7a32ca1b961, ec4b95d72883f169cace, Array_, (Array_, texts)) {
    ArrayIterator it = texts.into_iter();
    std::optional<String_> s1, s2;
    if (auto e = it.next()) s1 = e->narrow<String_>();
    if (!s1) qel::panic("Expected two strings");
    if (auto e = it.next()) s2 = e->narrow<String_>();
    if (!s2) qel::panic("Expected two strings");
    if (it.next()) qel::panic("Expected only two strings, but got more");
    return write_edits(line_edits(s1->as_str(), s2->as_str()));
}
