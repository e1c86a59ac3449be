# The database-initialisation error table is generated at build time from
# data/init_errors.tsv by tools/gen_init_error_table.py (which shares the locale
# generator's helpers and refuses data that breaks the table's invariants).
# Sets korva_init_error_table_cpp to the generated source.
set(init_error_data_file ${CMAKE_CURRENT_LIST_DIR}/data/init_errors.tsv)
set(korva_init_error_table_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/init_error_table_data.cpp)

include(KorvaGeneratedTable)
korva_generate_table(${korva_init_error_table_cpp}
  GENERATOR ${PROJECT_SOURCE_DIR}/tools/gen_init_error_table.py
  INPUT ${init_error_data_file}
  COMMENT "Generating the init-error table from src/messages/data"
  DEPENDS ${init_error_data_file} ${PROJECT_SOURCE_DIR}/tools/gen_locale_tables.py)
