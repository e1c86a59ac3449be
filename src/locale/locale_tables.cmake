# The static character-set, language, collation and locale-alias tables are
# generated at build time from the data files in data/ by tools/gen_locale_tables.py,
# which refuses data that breaks any of the tables' invariants. The upper-128 maps
# and packed collation orders (data/icu_charset_data.tsv) were derived once from
# ICU 72 and are checked in; the target regenerate_icu_tables derives them again.
# Sets korva_locale_tables_cpp to the generated source.
set(locale_data_dir ${CMAKE_CURRENT_LIST_DIR}/data)
set(locale_data_files
  ${locale_data_dir}/charsets.tsv
  ${locale_data_dir}/charset_labels.tsv
  ${locale_data_dir}/languages.tsv
  ${locale_data_dir}/collations.tsv
  ${locale_data_dir}/locale_aliases.tsv
  ${locale_data_dir}/icu_charset_data.tsv)
set(korva_locale_tables_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/locale_tables_data.cpp)

include(KorvaGeneratedTable)
korva_generate_table(${korva_locale_tables_cpp}
  GENERATOR ${PROJECT_SOURCE_DIR}/tools/gen_locale_tables.py
  INPUT ${locale_data_dir}
  COMMENT "Generating the locale tables from src/locale/data"
  DEPENDS ${locale_data_files})

# Regenerating the ICU-derived part of the data (on request only).
include(${PROJECT_SOURCE_DIR}/tools/icu_tables/icu_tables.cmake)
