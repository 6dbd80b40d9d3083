// entity_with_content: a value wrapped as the one field "content" of a new entity of a type; nil
// stays nil.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/entities/entity_heads.hpp"

using namespace qel::layout_types;
namespace qe = qel::qel_functions::entities;

QEL_COMPILED_METHOD(entity_with_content, 61136f7cdbbb012dc03a, d7cda0db755da7cc76fe, Nil_, (Nil_, content), (EntityType_, et)) {
    return content;
}
QEL_COMPILED_METHOD(entity_with_content, 61136f7cdbbb012dc03a, 7dce1acff86280feb5ec, EntityUnidentifiedFields_, (Any0_, content),
                    (EntityType_, et)) {
    const qe::EntityHead head = qe::unidentified_head(std::span<const std::uint8_t, 5>(et.bytes.data() + 1, 5));
    return *qe::write_entity(head, [&](qel::various::memory::DictMut_ d) {
                return std::move(d).insert(std::string_view("content"), content);
            }).as<EntityUnidentifiedFields_>();
}
