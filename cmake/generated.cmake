# Code generated at build time from data files in the repo. Generated files land in
# ${QEL_GENERATED_DIR} and are never committed.
set(QEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${QEL_GENERATED_DIR}/layout_types)

set(QEL_CATALOGUE_DIR ${PROJECT_SOURCE_DIR}/src/layout_types/catalogue)
set(QEL_MEMBERS_DIR ${PROJECT_SOURCE_DIR}/src/layout_types/members)
# A layout's own operations are declared in members/<Layout>_.inc; adding one regenerates.
file(GLOB QEL_MEMBER_FILES CONFIGURE_DEPENDS ${QEL_MEMBERS_DIR}/*.inc)
add_custom_command(
  OUTPUT ${QEL_GENERATED_DIR}/layout_types/catalogue_generated.hpp
         ${QEL_GENERATED_DIR}/layout_types/catalogue_generated.cpp
         ${QEL_GENERATED_DIR}/layout_types/layout_handles_generated.hpp
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_catalogue.py
          ${QEL_CATALOGUE_DIR} ${QEL_GENERATED_DIR}/layout_types ${QEL_MEMBERS_DIR}
  DEPENDS ${QEL_MEMBER_FILES} ${PROJECT_SOURCE_DIR}/tools/gen_catalogue.py
          ${QEL_CATALOGUE_DIR}/layouts.tsv ${QEL_CATALOGUE_DIR}/orders.txt
  COMMENT "Generating the layout catalogue"
  VERBATIM)
set(QEL_GENERATED_SOURCES ${QEL_GENERATED_DIR}/layout_types/catalogue_generated.cpp
                          ${QEL_GENERATED_DIR}/layout_types/catalogue_generated.hpp
                          ${QEL_GENERATED_DIR}/layout_types/layout_handles_generated.hpp)
add_custom_target(qel_generated DEPENDS ${QEL_GENERATED_SOURCES})
