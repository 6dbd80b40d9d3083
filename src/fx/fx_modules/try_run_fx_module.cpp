#include "fx/fx_modules/try_run_fx_module.hpp"

#include "kit/panic.hpp"
#include "kit/white_space.hpp"
#include "various/memory/builders.hpp"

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
    auto error_type = layout_types::ErrorType_::new_("UnknownFX");
    if (!error_type) qel::panic(error_type.error());
    const auto fields =
        mem::DictMut(mem::Shelf::Default)
            .insert(std::string_view("what"), "No FX Module handler found for FX type: " + name)
            .insert(std::string_view("hint"),
                    std::string_view("Declare the command in a Python FX Module in a configured qel_extension_dir_; "
                                     "restart after changing external discovery sources"))
            .freeze();
    return layout_types::Any0_::from(layout_types::ErrorWithoutUID_::new_(*error_type, fields));
}

}  // namespace qel::fx::fx_modules
