# Tables kept as data and turned into constant-initialised C++ at build time.
#
#   korva_generate_table(<output_cpp> GENERATOR <script> INPUT <data_dir_or_file>
#                        COMMENT <text> DEPENDS <files...>)
#
# runs `python3 <script> <input> <output_cpp>` whenever the script or one of the
# listed files changes; the generator refuses broken data and then writes nothing.

include_guard(GLOBAL)

function(korva_generate_table output_cpp)
  cmake_parse_arguments(PARSE_ARGV 1 table "" "GENERATOR;INPUT;COMMENT" "DEPENDS")
  get_filename_component(output_dir ${output_cpp} DIRECTORY)
  add_custom_command(
    OUTPUT ${output_cpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${KORVA_PYTHON} ${table_GENERATOR} ${table_INPUT} ${output_cpp}
    DEPENDS ${table_GENERATOR} ${table_DEPENDS}
    COMMENT ${table_COMMENT}
    VERBATIM)
endfunction()
