#include "fx/fx_modules/try_run_fx_module.hpp"

#include "kit/white_space.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::fx::fx_modules {

std::string fx_command_name(const layout_types::EntityType_& type) {
    std::string text = layout_types::Any0_::from(type).repr();
    std::string_view name = text;
    if (name.starts_with("ET.")) name.remove_prefix(3);
    return std::string(kit::trim_white_space(name));
}

layout_types::Any0_ try_run_fx_module(const layout_types::EntityType_& type, const layout_types::FXInstance_&) {
    namespace mem = various::memory;
    const std::string name = fx_command_name(type);
    return layout_types::Any0_::from(mem::build_error_without_uid("UnknownFX", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("what"), "No FX Module handler found for FX type: " + name)
            .insert(std::string_view("hint"),
                    std::string_view("Declare the command in a Python FX Module in a configured qel_extension_dir_; "
                                     "restart after changing external discovery sources"));
    }));
}

}  // namespace qel::fx::fx_modules
