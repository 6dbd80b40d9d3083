#pragma once
// The environment of the evaluator of code stored as entities: which value a name stands for,
// and which whole expression nodes stand for a fixed value.
//
// Frames form a chain from the current frame to a root. A name bound in a frame (`bind_name`)
// is seen from that frame and its descendants; an assignment (`assign_local_name`) goes to the
// one scope map shared by every frame of a root, which is the root frame's own map, so a lookup
// reaches it last. Frames are shared by plain reference counts: an environment never leaves its
// thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "layout_types/any0.hpp"

namespace qel::various::expression_evaluator {

namespace lt = layout_types;

// A name map keeping its bindings in the order first made, so that callers listing a frame's
// names see them as bound; a rebinding replaces the value in place.
class NameMap {
public:
    void set(std::string_view name, const lt::Any0_& value);
    std::optional<lt::Any0_> find(std::string_view name) const;
    const std::vector<std::pair<std::string, lt::Any0_>>& entries() const noexcept { return entries_; }

private:
    std::vector<std::pair<std::string, lt::Any0_>> entries_;
    boost::unordered_flat_map<std::string, std::size_t> index_;
};

struct BindingFrame {
    std::shared_ptr<NameMap> locals;
    std::shared_ptr<NameMap> scope;  // the root frame's `locals`
    std::shared_ptr<BindingFrame> parent;
};

// One exact-node binding: the node's encoding and the value it stands for (none: the node is
// evaluated as usual, and later entries for it are not looked at).
struct ExactNode {
    std::vector<std::uint8_t> node_bytes;
    std::optional<lt::Any0_> value;
};

class ExpressionBindings {
public:
    ExpressionBindings();
    static ExpressionBindings new_() { return ExpressionBindings(); }

    // A nested environment: a new frame over this one's, the same scope map, a copy of the
    // exact-node list. This environment is not changed.
    ExpressionBindings child() const;

    // Writes go through shared maps, so they are allowed on a const environment: the frame is
    // shared with whoever else holds it, as the chain's semantics ask.
    void bind_name(std::string_view name, const lt::Any0_& value) const;
    void assign_local_name(std::string_view name, const lt::Any0_& value) const;
    void bind_exact_node(const lt::Entity_& node, const lt::Any0_& value);

    std::optional<lt::Any0_> value_for_name(std::string_view name) const;
    std::optional<lt::Any0_> lookup(std::string_view name) const { return value_for_name(name); }

    // The current frame's own bindings, in the order they were first made.
    const std::vector<std::pair<std::string, lt::Any0_>>& names() const noexcept { return frame_->locals->entries(); }
    const std::vector<ExactNode>& exact_nodes() const noexcept { return exact_nodes_; }

private:
    std::vector<ExactNode> exact_nodes_;
    std::shared_ptr<BindingFrame> frame_;
};

}  // namespace qel::various::expression_evaluator
