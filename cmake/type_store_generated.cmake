# The built-in entity and relation type tables, generated from the data files of the type store.
set(QEL_TYPE_STORE_DATA_DIR ${PROJECT_SOURCE_DIR}/src/fx/type_store_manager)
set(QEL_TYPE_STORE_GEN_DIR ${QEL_GENERATED_DIR}/fx/type_store_manager)
file(MAKE_DIRECTORY ${QEL_TYPE_STORE_GEN_DIR})
add_custom_command(
  OUTPUT ${QEL_TYPE_STORE_GEN_DIR}/builtin_types_generated.hpp
         ${QEL_TYPE_STORE_GEN_DIR}/builtin_types_generated.cpp
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_type_tables.py
          ${QEL_TYPE_STORE_DATA_DIR} ${QEL_TYPE_STORE_GEN_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen_type_tables.py
          ${QEL_TYPE_STORE_DATA_DIR}/builtin_entity_types.tsv
          ${QEL_TYPE_STORE_DATA_DIR}/builtin_relation_types.tsv
  COMMENT "Generating the built-in type tables"
  VERBATIM)
set(QEL_TYPE_STORE_GENERATED_SOURCES ${QEL_TYPE_STORE_GEN_DIR}/builtin_types_generated.hpp
                                     ${QEL_TYPE_STORE_GEN_DIR}/builtin_types_generated.cpp)
list(APPEND QEL_GENERATED_SOURCES ${QEL_TYPE_STORE_GENERATED_SOURCES})
add_custom_target(qel_type_store_generated DEPENDS ${QEL_TYPE_STORE_GENERATED_SOURCES})
add_dependencies(qel_generated qel_type_store_generated)
