# The generator of the ICU-derived table data (src/locale/data/icu_charset_data.tsv).
# It is built and run only on request, never by the normal build:
#   cmake --build <build> --target regenerate_icu_tables
find_package(ICU 72 COMPONENTS uc i18n QUIET)
if(NOT ICU_FOUND)
  return()
endif()

file(GLOB icu_tables_generator_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(gen_icu_tables EXCLUDE_FROM_ALL ${icu_tables_generator_sources})
target_link_libraries(gen_icu_tables PRIVATE ICU::uc ICU::i18n)
set_target_properties(gen_icu_tables PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

add_custom_target(regenerate_icu_tables
  COMMAND gen_icu_tables ${locale_data_dir}/charsets.tsv ${locale_data_dir}/icu_charset_data.tsv
  COMMENT "Regenerating src/locale/data/icu_charset_data.tsv from ICU"
  VERBATIM)
