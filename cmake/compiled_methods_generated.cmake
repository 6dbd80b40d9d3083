# The tables of the compiled methods, generated from the signature catalogue and the
# registrations in the operation files (tools/gen_compiled_methods.py). Any change to an
# operation file reruns the generator; it rewrites only the files whose text changed.
set(QEL_CODEBASE_GEN_DIR ${QEL_GENERATED_DIR}/fx/codebase_manager)
file(MAKE_DIRECTORY ${QEL_CODEBASE_GEN_DIR})
file(GLOB_RECURSE QEL_OPERATION_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/qel_functions/*.cpp)
set(QEL_COMPILED_METHODS_GENERATED
  ${QEL_CODEBASE_GEN_DIR}/method_signatures_generated.hpp
  ${QEL_CODEBASE_GEN_DIR}/method_signatures_generated.cpp
  ${QEL_CODEBASE_GEN_DIR}/method_codes_generated.hpp
  ${QEL_CODEBASE_GEN_DIR}/compiled_methods_generated.cpp)
add_custom_command(
  OUTPUT ${QEL_COMPILED_METHODS_GENERATED}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_compiled_methods.py
          ${PROJECT_SOURCE_DIR}/src/fx/codebase_manager/method_signatures.tsv
          ${PROJECT_SOURCE_DIR}/src/layout_types/catalogue/layouts.tsv
          ${QEL_CODEBASE_GEN_DIR} ${PROJECT_SOURCE_DIR}/src/qel_functions
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen_compiled_methods.py
          ${PROJECT_SOURCE_DIR}/src/fx/codebase_manager/method_signatures.tsv
          ${PROJECT_SOURCE_DIR}/src/layout_types/catalogue/layouts.tsv
          ${QEL_OPERATION_FILES}
  COMMENT "Generating the tables of the compiled methods"
  VERBATIM)
list(APPEND QEL_GENERATED_SOURCES ${QEL_COMPILED_METHODS_GENERATED})
add_custom_target(qel_compiled_methods_generated DEPENDS ${QEL_COMPILED_METHODS_GENERATED})
add_dependencies(qel_generated qel_compiled_methods_generated)
