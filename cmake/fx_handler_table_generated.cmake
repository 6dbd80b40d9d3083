# The handler table of the built-in effect types, generated from its data file and the type
# store's built-in tokens (tools/gen_fx_handler_table.py).
set(QEL_FX_DISPATCH_GEN_DIR ${QEL_GENERATED_DIR}/fx/effect_dispatch)
file(MAKE_DIRECTORY ${QEL_FX_DISPATCH_GEN_DIR})
set(QEL_FX_HANDLER_TABLE_GENERATED ${QEL_FX_DISPATCH_GEN_DIR}/fx_handler_table_generated.cpp)
add_custom_command(
  OUTPUT ${QEL_FX_HANDLER_TABLE_GENERATED}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_fx_handler_table.py
          ${PROJECT_SOURCE_DIR}/src/fx/effect_dispatch/builtin_fx_handlers.tsv
          ${PROJECT_SOURCE_DIR}/src/fx/type_store_manager/builtin_entity_types.tsv
          ${QEL_FX_DISPATCH_GEN_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen_fx_handler_table.py
          ${PROJECT_SOURCE_DIR}/src/fx/effect_dispatch/builtin_fx_handlers.tsv
          ${PROJECT_SOURCE_DIR}/src/fx/type_store_manager/builtin_entity_types.tsv
  COMMENT "Generating the handler table of the built-in effect types"
  VERBATIM)
list(APPEND QEL_GENERATED_SOURCES ${QEL_FX_HANDLER_TABLE_GENERATED})
add_custom_target(qel_fx_handler_table_generated DEPENDS ${QEL_FX_HANDLER_TABLE_GENERATED})
add_dependencies(qel_generated qel_fx_handler_table_generated)
