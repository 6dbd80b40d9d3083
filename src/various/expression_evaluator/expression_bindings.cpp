#include "various/expression_evaluator/expression_bindings.hpp"

namespace qel::various::expression_evaluator {

void NameMap::set(std::string_view name, const lt::Any0_& value) {
    auto it = index_.find(std::string(name));
    if (it != index_.end()) {
        entries_[it->second].second = value;
        return;
    }
    index_.emplace(std::string(name), entries_.size());
    entries_.emplace_back(std::string(name), value);
}

std::optional<lt::Any0_> NameMap::find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    if (it == index_.end()) return std::nullopt;
    return entries_[it->second].second;
}

ExpressionBindings::ExpressionBindings() {
    auto root = std::make_shared<NameMap>();
    frame_ = std::make_shared<BindingFrame>(BindingFrame{root, root, nullptr});
}

ExpressionBindings ExpressionBindings::child() const {
    ExpressionBindings c;
    c.exact_nodes_ = exact_nodes_;
    c.frame_ = std::make_shared<BindingFrame>(BindingFrame{std::make_shared<NameMap>(), frame_->scope, frame_});
    return c;
}

void ExpressionBindings::bind_name(std::string_view name, const lt::Any0_& value) const {
    frame_->locals->set(name, value);
}

void ExpressionBindings::assign_local_name(std::string_view name, const lt::Any0_& value) const {
    frame_->scope->set(name, value);
}

void ExpressionBindings::bind_exact_node(const lt::Entity_& node, const lt::Any0_& value) {
    const lt::Any0_ as_value = node.to_Any0();
    const lt::ValueBytes bytes = as_value.to_bytes();
    exact_nodes_.push_back(ExactNode{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), value});
}

std::optional<lt::Any0_> ExpressionBindings::value_for_name(std::string_view name) const {
    for (const BindingFrame* f = frame_.get(); f != nullptr; f = f->parent.get())
        if (auto v = f->locals->find(name)) return v;
    return std::nullopt;
}

}  // namespace qel::various::expression_evaluator
