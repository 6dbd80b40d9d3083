#include "qel_functions/rendering/ascii_layout.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "fx/type_store_manager/type_names.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "qel_functions/rendering/text_width.hpp"
#include "union_types/type_entity.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::rendering {
namespace {

namespace mem = various::memory;
using U64 = std::uint64_t;

constexpr U64 kU64Max = std::numeric_limits<U64>::max();

U64 sat_add(U64 a, U64 b) noexcept {
    U64 r;
    return __builtin_add_overflow(a, b, &r) ? kU64Max : r;
}
U64 sat_mul(U64 a, U64 b) noexcept {
    U64 r;
    return __builtin_mul_overflow(a, b, &r) ? kU64Max : r;
}
U64 sat_sub(U64 a, U64 b) noexcept { return a > b ? a - b : 0; }
// Sizes are counts: a negative one counts as 0.
U64 count(std::int64_t v) noexcept { return v < 0 ? 0 : static_cast<U64>(v); }

ErrorWithoutUID_ render_error(std::string_view what) {
    return mem::build_error_without_uid("RenderToAscii", "what", what);
}

struct SizeField {
    std::string_view name;
    U64 value;
};

// The refusal of a text past the limit. When the sizes given in the fields ask for it by
// themselves the largest of them is named; otherwise the content is too large.
ErrorWithoutUID_ too_large(std::string_view type, bool sizes_alone, std::initializer_list<SizeField> fields) {
    if (sizes_alone && fields.size() != 0) {
        const SizeField* worst = fields.begin();
        for (const SizeField& f : fields)
            if (f.value > worst->value) worst = &f;
        return render_error(fmt::format("Field '{}' of ET.{} asks for a text past 64 MiB", worst->name, type));
    }
    return render_error(fmt::format("The text of ET.{} would be past 64 MiB", type));
}

std::string repeat(std::string_view s, U64 n) {
    std::string out;
    if (s.empty()) return out;
    out.reserve(s.size() * n);
    for (U64 i = 0; i < n; ++i) out += s;
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

U64 widest(const std::vector<std::string_view>& lines) {
    U64 w = 0;
    for (std::string_view l : lines) w = std::max(w, visible_length(l));
    return w;
}

// The type's name when the store knows its token; layout types are told apart by name.
std::optional<std::string> type_name(const Entity_& e) {
    fx::type_store_manager::EntityTypeToken token;
    U64 n = e.et_encoding();
    for (auto& b : token) {
        b = static_cast<std::uint8_t>(n & 0xFF);
        n >>= 8;
    }
    auto name = fx::type_store_manager::entity_type_name_text(token);
    if (!name) return std::nullopt;
    return *name;
}

std::string type_display(const Entity_& e) {
    std::array<std::uint8_t, 5> token;
    U64 n = e.et_encoding();
    for (auto& b : token) {
        b = static_cast<std::uint8_t>(n & 0xFF);
        n >>= 8;
    }
    return layout_types::entity_type_text(token.data());
}

// ---- boxes -----------------------------------------------------------------------------------

// The quantities of a framed box (see `render_box`).
struct Frame {
    U64 iw, ih, hp, aw, vp;
};

U64 frame_bytes(U64 iw, U64 ih, U64 vp) {
    const U64 body = std::max(ih, vp);
    return sat_add(sat_mul(2, sat_add(sat_mul(3, iw), 6)), sat_mul(body, sat_add(iw, 6)));
}

// Body lines (between the borders) and the bottom border, joined after `top`.
std::string draw_frame(std::string top, const std::vector<std::string_view>& lines, const Frame& f) {
    std::string out = std::move(top);
    const std::string blank(f.iw, ' ');
    const std::string side(f.hp, ' ');
    U64 body = 0;
    auto add = [&](std::string_view line) {
        out += "\n\u2502";
        out += line;
        out += "\u2502";
        ++body;
    };
    for (U64 i = 0; i < f.vp; ++i) add(blank);
    const U64 limit = sat_sub(f.ih, f.vp);
    for (std::string_view line : lines) {
        if (body >= limit) break;
        add(side + fit_to_visible_width(line, f.aw) + side);
    }
    while (body < f.ih) add(blank);
    out += "\n\u2514" + repeat("\u2500", f.iw) + "\u2518";
    return out;
}

Rendered render_text(const Entity_& e) {
    auto content = schema::Text::content(e);
    if (!content) return std::unexpected(content.error());
    return std::move(*content);
}

Rendered render_box(const Entity_& e, std::size_t level) {
    using S = schema::Box;
    auto content = S::content(e);
    if (!content) return std::unexpected(content.error());
    auto text = render(*content, level + 1);
    if (!text) return text;
    const auto lines = split_line_feeds(*text);
    const U64 cw = widest(lines), n = lines.size();
    auto padding = S::padding(e);
    if (!padding) return std::unexpected(padding.error());
    auto width = S::width(e);
    if (!width) return std::unexpected(width.error());
    auto height = S::height(e);
    if (!height) return std::unexpected(height.error());

    const U64 p = count(*padding), vp = p / 2;
    auto inner_width = [&](U64 cw) { return *width ? sat_sub(count(**width), 2) : sat_add(cw, sat_mul(2, p)); };
    auto inner_height = [&](U64 n) { return *height ? sat_sub(count(**height), 2) : sat_add(n, sat_mul(2, vp)); };
    if (frame_bytes(inner_width(cw), inner_height(n), vp) > kMaxTextBytes) {
        const bool sizes_alone = frame_bytes(inner_width(0), inner_height(1), vp) > kMaxTextBytes;
        return std::unexpected(too_large("Box", sizes_alone,
                                         {{"padding", p},
                                          {"width", *width ? count(**width) : 0},
                                          {"height", *height ? count(**height) : 0}}));
    }
    Frame f{};
    f.iw = inner_width(cw);
    f.ih = inner_height(n);
    f.hp = cw + 2 * p > f.iw ? 0 : p;
    f.aw = sat_sub(f.iw, 2 * f.hp);
    f.vp = vp;
    return draw_frame("\u250c" + repeat("\u2500", f.iw) + "\u2510", lines, f);
}

Rendered render_labeled_box(const Entity_& e, std::size_t level) {
    using S = schema::LabeledBox;
    auto position = S::title_position(e);
    if (!position) return std::unexpected(position.error());
    auto padding = S::padding(e);
    if (!padding) return std::unexpected(padding.error());
    auto content = S::content(e);
    if (!content) return std::unexpected(content.error());
    auto text = render(*content, level + 1);
    if (!text) return text;
    const auto lines = split_line_feeds(*text);
    const U64 cw = widest(lines), n = lines.size();
    auto title = S::title(e);
    if (!title) return std::unexpected(title.error());
    auto width = S::width(e);
    if (!width) return std::unexpected(width.error());
    auto height = S::height(e);
    if (!height) return std::unexpected(height.error());

    const U64 p = count(*padding), vp = p / 2;
    const U64 tw = visible_length(*title);
    auto inner_width = [&](U64 cw) {
        return std::max(sat_add(tw, 4), *width ? sat_sub(count(**width), 2) : sat_add(cw, sat_mul(2, p)));
    };
    auto inner_height = [&](U64 n) { return *height ? sat_sub(count(**height), 2) : sat_add(n, sat_mul(2, vp)); };
    if (sat_add(frame_bytes(inner_width(cw), inner_height(n), vp), title->size()) > kMaxTextBytes) {
        const bool sizes_alone = frame_bytes(inner_width(0), inner_height(1), vp) > kMaxTextBytes;
        return std::unexpected(too_large("LabeledBox", sizes_alone,
                                         {{"padding", p},
                                          {"width", *width ? count(**width) : 0},
                                          {"height", *height ? count(**height) : 0}}));
    }
    Frame f{};
    f.iw = inner_width(cw);
    f.ih = inner_height(n);
    f.hp = f.iw < cw + 2 * p ? 0 : p;
    f.aw = sat_sub(f.iw, 2 * f.hp);
    f.vp = vp;

    const std::string part = " " + *title + " ";
    const U64 s = sat_sub(f.iw, visible_length(part));
    std::string top;
    switch (static_cast<schema::TitlePosition>(*position)) {
    case schema::TitlePosition::Left: top = "\u250c\u2500" + part + repeat("\u2500", sat_sub(s, 1)) + "\u2510"; break;
    case schema::TitlePosition::Center:
        top = "\u250c" + repeat("\u2500", s / 2) + part + repeat("\u2500", s - s / 2) + "\u2510";
        break;
    case schema::TitlePosition::Right: top = "\u250c" + repeat("\u2500", sat_sub(s, 1)) + part + "\u2500\u2510"; break;
    }
    return draw_frame(std::move(top), lines, f);
}

Rendered render_box_row(const Entity_& e, std::size_t level) {
    using S = schema::BoxRow;
    auto cells = S::cells(e);
    if (!cells) return std::unexpected(cells.error());
    if (cells->empty()) return std::string();
    auto padding = S::padding(e);
    if (!padding) return std::unexpected(padding.error());
    auto uniform = S::uniform_width(e);
    if (!uniform) return std::unexpected(uniform.error());
    std::vector<std::string> texts;
    for (const Entity_& cell : *cells) {
        auto t = render(cell, level + 1);
        if (!t) return t;
        texts.push_back(std::move(*t));
    }
    const U64 p = count(*padding), vp = p / 2;
    std::vector<std::vector<std::string_view>> lines;
    std::vector<U64> widths;
    U64 h = 0;
    for (const std::string& t : texts) {
        lines.push_back(split_line_feeds(t));
        h = std::max<U64>(h, lines.back().size());
        widths.push_back(sat_add(widest(lines.back()), sat_mul(2, p)));
    }
    if (*uniform) std::fill(widths.begin(), widths.end(), *std::max_element(widths.begin(), widths.end()));

    const U64 k = widths.size();
    auto projected = [&](U64 sum_w, U64 rows) {
        return sat_add(sat_mul(rows, sat_add(sum_w, 3 * (k + 1))), sat_mul(2, sat_add(sat_mul(3, sum_w), 3 * (k + 1))));
    };
    U64 sum_w = 0;
    for (U64 w : widths) sum_w = sat_add(sum_w, w);
    const U64 rows = sat_add(h, sat_mul(2, vp));
    if (projected(sum_w, rows) > kMaxTextBytes)
        return std::unexpected(
            too_large("BoxRow", projected(sat_mul(k, sat_mul(2, p)), sat_add(1, sat_mul(2, vp))) > kMaxTextBytes,
                      {{"padding", p}}));

    std::vector<std::string> runs;
    for (U64 w : widths) runs.push_back(repeat("\u2500", w));
    std::string out = "\u250c" + join(runs, "\u252c") + "\u2510";
    const std::string side(p, ' ');
    for (U64 r = 0; r < rows; ++r) {
        out += "\n\u2502";
        for (U64 i = 0; i < k; ++i) {
            if (i) out += "\u2502";
            if (r < vp || r - vp >= lines[i].size())
                out.append(widths[i], ' ');
            else
                out += side + pad_to_visible_width(lines[i][r - vp], widths[i] - 2 * p) + side;
        }
        out += "\u2502";
    }
    out += "\n\u2514" + join(runs, "\u2534") + "\u2518";
    return out;
}

// ---- tables and grids ------------------------------------------------------------------------

Rendered render_table(const Entity_& e, std::size_t level) {
    auto headers = schema::Table::headers(e);
    if (!headers) return std::unexpected(headers.error());
    auto rows = schema::Table::rows(e);
    if (!rows) return std::unexpected(rows.error());
    std::vector<std::vector<std::string>> texts;
    for (const Entity_& row : *rows) {
        auto cells = schema::TableRow::cells(row);
        if (!cells) return std::unexpected(cells.error());
        std::vector<std::string> row_texts;
        for (const Entity_& cell : *cells) {
            auto t = render(cell, level + 2);
            if (!t) return t;
            row_texts.push_back(std::move(*t));
        }
        texts.push_back(std::move(row_texts));
    }

    const std::size_t ncols = headers->size();
    std::vector<U64> widths(ncols);
    for (std::size_t i = 0; i < ncols; ++i) {
        U64 w = visible_length((*headers)[i]);
        for (const auto& row : texts)
            if (i < row.size()) w = std::max(w, max_line_width(row[i]));
        widths[i] = w + 2;
    }
    std::vector<std::vector<std::vector<std::string_view>>> split(texts.size());
    U64 line_count = 4;
    for (std::size_t r = 0; r < texts.size(); ++r) {
        U64 height = 1;
        for (const std::string& t : texts[r]) {
            split[r].push_back(split_line_feeds(t));
            height = std::max<U64>(height, split[r].back().size());
        }
        line_count = sat_add(line_count, height);
    }
    U64 line_bytes = 3 * (ncols + 1) + 1;
    for (U64 w : widths) line_bytes = sat_add(line_bytes, sat_mul(3, w));
    if (sat_mul(line_count, line_bytes) > kMaxTextBytes) return std::unexpected(too_large("Table", false, {}));

    std::vector<std::string> runs;
    for (U64 w : widths) runs.push_back(repeat("\u2500", w));
    std::vector<std::string> cells_of_line(ncols);
    std::string out = "\u250c" + join(runs, "\u252c") + "\u2510\n\u2502";
    for (std::size_t i = 0; i < ncols; ++i) cells_of_line[i] = " " + pad_to_visible_width((*headers)[i], widths[i] - 2) + " ";
    out += join(cells_of_line, "\u2502") + "\u2502";
    out += "\n\u251c" + join(runs, "\u253c") + "\u2524";
    for (const auto& row : split) {
        U64 height = 1;
        for (const auto& cell : row) height = std::max<U64>(height, cell.size());
        for (U64 k = 0; k < height; ++k) {
            for (std::size_t i = 0; i < ncols; ++i) {
                std::string_view line;
                if (i < row.size() && k < row[i].size()) line = row[i][k];
                cells_of_line[i] = " " + pad_to_visible_width(line, widths[i] - 2) + " ";
            }
            out += "\n\u2502" + join(cells_of_line, "\u2502") + "\u2502";
        }
    }
    out += "\n\u2514" + join(runs, "\u2534") + "\u2518";
    return out;
}

Rendered render_grid(const Entity_& e, std::size_t level) {
    using S = schema::Grid;
    auto cells = S::cells(e);
    if (!cells) return std::unexpected(cells.error());
    auto columns = S::columns(e);
    if (!columns) return std::unexpected(columns.error());
    if (cells->empty() || *columns <= 0) return std::string();
    std::vector<std::string> texts;
    for (const Entity_& cell : *cells) {
        auto t = render(cell, level + 1);
        if (!t) return t;
        texts.push_back(std::move(*t));
    }
    auto col_widths = S::col_widths(e);
    if (!col_widths) return std::unexpected(col_widths.error());
    auto row_heights = S::row_heights(e);
    if (!row_heights) return std::unexpected(row_heights.error());

    std::vector<std::vector<std::string_view>> lines;
    for (const std::string& t : texts) lines.push_back(iterate_lines(t));
    const U64 cols = static_cast<U64>(*columns);
    const U64 ncells = texts.size();
    const U64 nrows = (ncells + cols - 1) / cols;
    // Columns past both the cells and the given widths are 0 wide and hold nothing, so a huge
    // column count costs nothing.
    const U64 shown = std::min<U64>(cols, std::max<U64>(ncells, col_widths->size()));

    std::vector<U64> widths(shown, 0);
    U64 content_width = 0, total_width = 0;
    for (U64 i = 0; i < shown; ++i) {
        U64 fit = 0;
        for (U64 j = i; j < ncells; j += cols) fit = std::max(fit, widest(lines[j]));
        content_width += fit;
        widths[i] = i < col_widths->size() && (*col_widths)[i] != 0 ? (*col_widths)[i] : fit;
        total_width = sat_add(total_width, widths[i]);
    }
    std::vector<U64> heights(nrows, 0);
    U64 content_lines = 0, total_lines = 0;
    for (U64 r = 0; r < nrows; ++r) {
        U64 fit = 0;
        for (U64 j = r * cols; j < std::min(ncells, sat_add(r * cols, cols)); ++j) fit = std::max<U64>(fit, lines[j].size());
        content_lines += fit;
        heights[r] = r < row_heights->size() && (*row_heights)[r] != 0 ? (*row_heights)[r] : fit;
        total_lines = sat_add(total_lines, heights[r]);
    }
    if (sat_mul(total_lines, sat_add(total_width, 1)) > kMaxTextBytes) {
        if (sat_mul(content_lines, content_width + 1) > kMaxTextBytes)
            return std::unexpected(too_large("Grid", false, {}));
        return std::unexpected(render_error(
            fmt::format("Field '{}' of ET.Grid asks for a text past 64 MiB",
                        total_lines > content_lines ? "row_heights" : "col_widths")));
    }

    std::string out;
    bool first = true;
    for (U64 r = 0; r < nrows; ++r) {
        for (U64 k = 0; k < heights[r]; ++k) {
            if (!first) out += "\n";
            first = false;
            for (U64 i = 0; i < shown; ++i) {
                const U64 j = r * cols + i;
                std::string_view line;
                if (i < cols && j < ncells && k < lines[j].size()) line = lines[j][k];
                out += fit_to_visible_width(line, widths[i]);
            }
        }
    }
    return out;
}

// ---- stacks and trees ------------------------------------------------------------------------

template <class S>
std::expected<std::pair<std::vector<std::string>, U64>, ErrorWithoutUID_> stack_children(const Entity_& e,
                                                                                         std::size_t level) {
    auto content = S::content(e);
    if (!content) return std::unexpected(content.error());
    auto spacing = S::spacing(e);
    if (!spacing) return std::unexpected(spacing.error());
    std::vector<std::string> texts;
    for (const Entity_& child : *content) {
        auto t = render(child, level + 1);
        if (!t) return std::unexpected(t.error());
        texts.push_back(std::move(*t));
    }
    return std::pair{std::move(texts), *spacing ? count(**spacing) : U64{0}};
}

Rendered render_hstack(const Entity_& e, std::size_t level) {
    auto children = stack_children<schema::HStack>(e, level);
    if (!children) return std::unexpected(children.error());
    const auto& [texts, spacing] = *children;
    if (texts.empty()) return std::string();
    std::vector<std::vector<std::string_view>> lines;
    std::vector<U64> widths;
    U64 h = 0, sum_w = 0;
    for (const std::string& t : texts) {
        lines.push_back(split_line_feeds(t));
        widths.push_back(widest(lines.back()));
        sum_w += widths.back();
        h = std::max<U64>(h, lines.back().size());
    }
    const U64 gaps = sat_mul(spacing, texts.size() - 1);
    if (sat_mul(h, sat_add(sat_add(sum_w, gaps), 1)) > kMaxTextBytes)
        return std::unexpected(too_large("HStack", gaps > kMaxTextBytes, {{"spacing", spacing}}));
    const std::string gap(spacing, ' ');
    std::string out;
    for (U64 k = 0; k < h; ++k) {
        if (k) out += "\n";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i) out += gap;
            out += pad_to_visible_width(k < lines[i].size() ? lines[i][k] : std::string_view(), widths[i]);
        }
    }
    return out;
}

Rendered render_vstack(const Entity_& e, std::size_t level) {
    auto children = stack_children<schema::VStack>(e, level);
    if (!children) return std::unexpected(children.error());
    const auto& [texts, spacing] = *children;
    if (texts.empty()) return std::string();
    U64 bytes = 0;
    for (const std::string& t : texts) bytes += t.size();
    const U64 breaks = sat_mul(sat_add(spacing, 1), texts.size() - 1);
    if (sat_add(bytes, breaks) > kMaxTextBytes)
        return std::unexpected(too_large("VStack", breaks > kMaxTextBytes, {{"spacing", spacing}}));
    const std::string separator(spacing + 1, '\n');
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += separator;
        out += texts[i];
    }
    return out;
}

Rendered render_tree_node(const Entity_& e, std::size_t level) {
    auto content = schema::TreeNode::content(e);
    if (!content) return std::unexpected(content.error());
    return render(*content, level + 1);
}

struct NodePair {
    std::string content;
    std::vector<Entity_> children;
};

ErrorWithoutUID_ too_deep() {
    return render_error(fmt::format("Layout nesting is deeper than {} levels", kMaxLayoutDepth));
}

std::expected<NodePair, ErrorWithoutUID_> get_node_content_and_children(const Entity_& node, std::size_t level) {
    if (level > kMaxLayoutDepth) return std::unexpected(too_deep());
    if (type_name(node) != "TreeNode") {
        auto t = render(node, level);
        if (!t) return std::unexpected(t.error());
        return NodePair{std::move(*t), {}};
    }
    auto content = schema::TreeNode::content(node);
    if (!content) return std::unexpected(content.error());
    auto t = render(*content, level + 1);
    if (!t) return std::unexpected(t.error());
    auto children = schema::TreeNode::children(node);
    if (!children) return std::unexpected(children.error());
    return NodePair{std::move(*t), std::move(*children)};
}

struct TreeLines {
    std::vector<std::string> lines;
    U64 bytes = 0;
    bool add(std::string line) {
        bytes = sat_add(bytes, line.size() + 1);
        lines.push_back(std::move(line));
        return bytes <= kMaxTextBytes;
    }
};

std::expected<void, ErrorWithoutUID_> render_children(const std::vector<Entity_>& children, const std::string& prefix,
                                                      TreeLines& out, std::size_t level) {
    for (std::size_t k = 0; k < children.size(); ++k) {
        const bool last = k + 1 == children.size();
        const std::string_view connector = last ? "\u2514\u2500\u2500 " : "\u251c\u2500\u2500 ";
        const std::string_view continuation = last ? "    " : "\u2502   ";
        auto pair = get_node_content_and_children(children[k], level);
        if (!pair) return std::unexpected(pair.error());
        const auto lines = iterate_lines(pair->content);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line = prefix;
            line += i == 0 ? connector : continuation;
            line += lines[i];
            if (!out.add(std::move(line))) return std::unexpected(too_large("Tree", false, {}));
        }
        auto done = render_children(pair->children, prefix + std::string(continuation), out, level + 1);
        if (!done) return done;
    }
    return {};
}

Rendered render_tree(const Entity_& e, std::size_t level) {
    auto root = schema::Tree::root(e);
    if (!root) return std::unexpected(root.error());
    auto pair = get_node_content_and_children(*root, level + 1);
    if (!pair) return std::unexpected(pair.error());
    TreeLines out;
    for (std::string_view line : iterate_lines(pair->content)) out.add(std::string(line));
    auto done = render_children(pair->children, "", out, level + 2);
    if (!done) return std::unexpected(done.error());
    return join(out.lines, "\n");
}

// ---- charts ----------------------------------------------------------------------------------

// Halves away from zero; not-a-number is 0.
double round_half_away(double x) noexcept { return std::isnan(x) ? 0.0 : std::round(x); }

Rendered render_sparkline(const Entity_& e) {
    using S = schema::Sparkline;
    static constexpr std::array<std::string_view, 8> kGlyphs = {"\u2581", "\u2582", "\u2583", "\u2584",
                                                               "\u2585", "\u2586", "\u2587", "\u2588"};
    auto values = S::values(e);
    if (!values) return std::unexpected(values.error());
    if (values->empty()) {
        auto label = S::x_label(e);
        if (!label) return std::unexpected(label.error());
        return label->value_or(std::string());
    }
    auto scale = S::y_scale(e);
    if (!scale) return std::unexpected(scale.error());
    double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
    if (scale->size() >= 2) {
        lo = (*scale)[0];
        hi = (*scale)[1];
    } else {
        for (double v : *values) {
            if (std::isnan(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    const double range = hi - lo;
    std::string out;
    for (double v : *values) {
        std::size_t level = 4;
        if (range != 0.0) {
            double t = (v - lo) / range;
            if (t < 0) t = 0;
            if (t > 1) t = 1;
            level = std::isnan(t) ? 0 : static_cast<std::size_t>(std::min(round_half_away(t * 7), 7.0));
        }
        out += kGlyphs[level];
    }
    auto label = S::x_label(e);
    if (!label) return std::unexpected(label.error());
    if (*label) out += "\n" + **label;
    return out;
}

Rendered render_progress_bar(const Entity_& e) {
    using S = schema::ProgressBar;
    auto value = S::value(e);
    if (!value) return std::unexpected(value.error());
    auto max = S::max(e);
    if (!max) return std::unexpected(max.error());
    auto width = S::width(e);
    if (!width) return std::unexpected(width.error());
    auto filled = S::filled(e);
    if (!filled) return std::unexpected(filled.error());
    auto empty = S::empty(e);
    if (!empty) return std::unexpected(empty.error());
    auto show_percent = S::show_percent(e);
    if (!show_percent) return std::unexpected(show_percent.error());
    auto brackets = S::brackets(e);
    if (!brackets) return std::unexpected(brackets.error());

    double ratio = 0.0;
    if (*max != 0.0) {
        ratio = *value / *max;
        if (ratio < 0) ratio = 0;
        if (ratio > 1) ratio = 1;
    }
    const U64 w = count(*width);
    const double units = round_half_away(ratio * static_cast<double>(w));
    const U64 n = units <= 0 ? 0 : std::min(w, units >= 1.8e19 ? w : static_cast<U64>(units));
    const U64 filled_bytes = sat_mul(n, filled->size()), empty_bytes = sat_mul(w - n, empty->size());
    if (sat_add(filled_bytes, empty_bytes) > kMaxTextBytes) {
        const bool filled_part = filled_bytes >= empty_bytes;
        const U64 text_size = filled_part ? filled->size() : empty->size();
        return std::unexpected(render_error(fmt::format("Field '{}' of ET.ProgressBar asks for a text past 64 MiB",
                                                        w >= text_size ? "width" : filled_part ? "filled" : "empty")));
    }
    std::string bar = repeat(*filled, n) + repeat(*empty, w - n);
    if (*brackets) bar = "[" + bar + "]";
    if (!*show_percent) return bar;
    double percent = round_half_away(ratio * 100);
    percent = std::clamp(percent, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    return fmt::format("{} {}%", bar, static_cast<std::int32_t>(percent));
}

constexpr std::string_view kSupported =
    "Text, Box, LabeledBox, HStack, VStack, Table, BoxRow, Sparkline, Tree, TreeNode, Grid, ProgressBar";

Rendered dispatch(const Entity_& node, std::string_view name, std::size_t level) {
    if (name == "Text") return render_text(node);
    if (name == "Box") return render_box(node, level);
    if (name == "LabeledBox") return render_labeled_box(node, level);
    if (name == "BoxRow") return render_box_row(node, level);
    if (name == "Table") return render_table(node, level);
    if (name == "Grid") return render_grid(node, level);
    if (name == "HStack") return render_hstack(node, level);
    if (name == "VStack") return render_vstack(node, level);
    if (name == "Tree") return render_tree(node, level);
    if (name == "TreeNode") return render_tree_node(node, level);
    if (name == "Sparkline") return render_sparkline(node);
    if (name == "ProgressBar") return render_progress_bar(node);
    return std::unexpected(render_error(
        fmt::format("Cannot render entity type '{}' to ASCII. Supported types: {}", type_display(node), kSupported)));
}

}  // namespace

Rendered render(const Entity_& node, std::size_t level) {
    if (level > kMaxLayoutDepth) return std::unexpected(too_deep());
    const auto name = type_name(node);
    auto out = dispatch(node, name ? std::string_view(*name) : std::string_view(), level);
    if (out && out->size() > kMaxTextBytes) {
        return std::unexpected(too_large(*name, false, {}));
    }
    return out;
}

}  // namespace qel::qel_functions::rendering
