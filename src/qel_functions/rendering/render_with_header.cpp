// render_with_header: a document entity written back as text, its metadata in a TOML or YAML
// header framed in the comment syntax of its file kind, in front of its `content` body.
#include <string>
#include <string_view>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/codebase_manager/op_call.hpp"
#include "kit/debug_text.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/printing/text_lines.hpp"
#include "qel_functions/rendering/qel_to_yaml.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;
namespace rendering = qel::qel_functions::rendering;
using Failure = std::unexpected<std::string>;

Any0_ render_error(std::string_view what) {
    return Any0_::from(mem::build_error_without_uid("ParseError", "what", "Cannot render Qel header: " + std::string(what)));
}

struct Frame {
    std::string_view open, close, line_prefix;
};

Frame frame_of(std::string_view type_text, bool yaml) {
    if (type_text == "ET.HTML") return yaml ? Frame{"<!-- ---", "--- -->", ""} : Frame{"<!-- +++", "+++ -->", ""};
    if (type_text == "ET.PythonFile") return yaml ? Frame{"# ---", "# ---", "# "} : Frame{"# +++", "# +++", "# "};
    if (type_text == "ET.RustFile" || type_text == "ET.JavaScriptFile" || type_text == "ET.TypeScriptFile")
        return yaml ? Frame{"// ---", "// ---", "// "} : Frame{"// +++", "// +++", "// "};
    return yaml ? Frame{"---", "---", ""} : Frame{"+++", "+++", ""};
}

// What every form shares: the body, the `this` text and the metadata fields in order.
struct Document {
    std::string body;
    std::string type_text;
    std::string this_text;
    std::vector<std::pair<std::string, Any0_>> metadata;
};

std::expected<Document, std::string> read_document(const EntityUidFields_& e) {
    Document doc;
    auto content = e.get("content");
    auto body = content ? content->narrow<String_>() : std::nullopt;
    if (!body) return Failure("entity requires a string `content` field");
    doc.body = body->as_str();
    doc.type_text = e._entity_type().pretty_print().first;
    doc.this_text = doc.type_text + "('" + e._uid() + "')";
    for (auto it = e._items(); auto pair = it.next();) {
        auto key = pair->first.narrow<String_>();
        if (!key) return Failure("entity metadata keys must be strings");
        const std::string_view k = key->as_str();
        if (k == "path" || k == "this" || k == "content" || k == "has_header") continue;
        doc.metadata.emplace_back(std::string(k), pair->second);
    }
    return doc;
}

std::string framed(const Document& doc, std::string_view header, bool yaml) {
    const Frame f = frame_of(doc.type_text, yaml);
    std::string lines;
    if (f.line_prefix.empty()) {
        lines = header;
    } else {
        bool first = true;
        for (std::string_view line : qel::qel_functions::printing::split_lines(header)) {
            if (!first) lines += '\n';
            first = false;
            lines += f.line_prefix;
            lines += line;
        }
    }
    std::string out;
    out.reserve(lines.size() + doc.body.size() + 32);
    out += f.open;
    out += '\n';
    out += lines;
    out += '\n';
    out += f.close;
    out += "\n\n";
    out += doc.body;
    return out;
}

Any0_ render_yaml(const EntityUidFields_& e) {
    auto doc = read_document(e);
    if (!doc) return render_error(doc.error());
    rendering::YamlMapping map;
    map.emplace_back("this", rendering::YamlNode{doc->this_text});
    for (const auto& [key, value] : doc->metadata) {
        auto node = rendering::qel_to_yaml(value);
        if (!node) return render_error(node.error());
        map.emplace_back(key, std::move(*node));
    }
    const std::string header = rendering::write_yaml(rendering::YamlNode{std::move(map)});
    return to_any0(qel::union_types::to_String(framed(*doc, header, true)));
}

// The TOML writer is an operation of its own, reached by its UID like any caller reaches it.
constexpr std::string_view kToToml = "e519841565d1756cff67";

Any0_ render_entity_with_header(const EntityUidFields_& e) {
    auto doc = read_document(e);
    if (!doc) return render_error(doc.error());
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default).insert(std::string_view("this"), std::string_view(doc->this_text));
    for (const auto& [key, value] : doc->metadata) d = std::move(d).insert(std::string_view(key), value);
    const Dict_ metadata = std::move(d).freeze();

    std::array<std::uint8_t, 23> op_bytes{};
    op_bytes[0] = 24;
    const std::string uid_hex = std::string(kToToml) + "547665765756754367657671";
    for (std::size_t i = 0; i < 22; ++i) op_bytes[1 + i] = static_cast<std::uint8_t>(std::stoi(uid_hex.substr(2 * i, 2), nullptr, 16));
    const QelOpEmptyUID_ op = QelOpEmptyUID_::from_ptr(op_bytes.data());
    const Array_ args = mem::array_from_iter(std::array<Any0_, 1>{to_any0(metadata)});
    const Dict_ kwargs = mem::DictMut(mem::Shelf::Default).freeze();
    auto result = qel::fx::codebase_manager::qelop_empty_uid_call_method(op, args, kwargs);
    if (!result) return render_error("could not serialize TOML metadata: " + result.error());
    auto text = result->narrow<String_>();
    if (!text) return *result;  // the TOML writer's own error value, as it made it
    std::string header(text->as_str());
    while (header.ends_with('\n')) header.pop_back();
    return to_any0(qel::union_types::to_String(framed(*doc, header, false)));
}

}  // namespace

QEL_COMPILED_METHOD(render_with_header, da39506b8bd0a7c59813, 771c2d92207cc1cc9274, Any0_,
                    (EntityUidFields_, data_flow_arg)) {
    return render_entity_with_header(data_flow_arg);
}

QEL_COMPILED_METHOD(render_with_header, da39506b8bd0a7c59813, ebefdaaf2cb517be7142, Any0_,
                    (EntityUidFields_, data_flow_arg), (String_, format)) {
    const std::string_view f = format.as_str();
    if (f == "toml") return render_entity_with_header(data_flow_arg);
    if (f == "yaml") return render_yaml(data_flow_arg);
    return render_error("format must be 'toml' or 'yaml', got " + qel::kit::debug_str(f));
}
