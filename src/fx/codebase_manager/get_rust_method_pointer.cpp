#include "fx/codebase_manager/get_rust_method_pointer.hpp"

#include <cstring>
#include <string>

#include "layout_types/uids.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::codebase_manager {

namespace {

constexpr std::string_view kPrefix = "\xF0\x9F\xA7\x8A-";  // "🧊-"
constexpr std::size_t kKeyLength = 45;

layout_types::Any0_ nil() {
    layout_types::Any0_ v{};
    v.variant_number = static_cast<std::uint8_t>(layout_types::Any0Variant::Nil);
    v.handle[0] = 7;
    return v;
}

}  // namespace

layout_types::Any0_ get_rust_method_pointer(const layout_types::Entity_& entity,
                                            std::span<const GeneratedMethodRow> table) {
    if (entity.layout() != layout_types::Any0Variant::EntitySnapshot) return nil();
    layout_types::SnapshotUID_ uid;
    std::memcpy(uid.bytes.data(), entity.payload.data() + 6, 22);
    // Rendered in lowercase, so a key matches whatever case the UID was first written in.
    const std::string text = uid.to_string();
    if (text.size() < kPrefix.size() || text.compare(0, kPrefix.size(), kPrefix) != 0) return nil();
    const std::string_view rest = std::string_view(text).substr(kPrefix.size());
    if (rest.size() != kKeyLength) return nil();
    for (const GeneratedMethodRow& row : table) {
        if (row.uid.size() != kPrefix.size() + kKeyLength || row.uid.substr(kPrefix.size()) != rest) continue;
        namespace mem = various::memory;
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(row.entry));
        layout_types::Dict_ dict = mem::DictMut(mem::Shelf::Default)
                                       .insert(std::string_view("fn_ptr"), address)
                                       .insert(std::string_view("method_signature_encoding"), row.signature_code)
                                       .freeze();
        return layout_types::to_any0(dict);
    }
    return nil();
}

layout_types::Any0_ get_rust_method_pointer(const layout_types::Entity_& entity) {
    return get_rust_method_pointer(entity, kGeneratedMethodRows);
}

}  // namespace qel::fx::codebase_manager
