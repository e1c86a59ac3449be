# Read by ctest (a test include file): adds one test per GoogleTest suite of
# one test program, named <prefix><suite> and run as --gtest_filter=<suite>.*.
# The sanitizer build uses it: its runtime costs a tenth of a second or more
# at every start, which one process per test paid some 1,600 times a run.
# Set before inclusion: korva_suite_program, korva_suite_prefix,
# korva_suite_directory (the working directory) and korva_suite_environment.
execute_process(COMMAND "${korva_suite_program}" --gtest_list_tests
  WORKING_DIRECTORY "${korva_suite_directory}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  # A program that cannot list its tests fails as a test of its own.
  add_test("${korva_suite_prefix}ListsItsTests" "${korva_suite_program}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line starts at the margin and ends its name with a dot (then,
  # for a typed or parameterised suite, a comment); its tests are indented.
  if(line MATCHES "^([^ ]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${korva_suite_prefix}${suite}" "${korva_suite_program}" "--gtest_filter=${suite}.*")
    set_tests_properties("${korva_suite_prefix}${suite}" PROPERTIES
      WORKING_DIRECTORY "${korva_suite_directory}" ENVIRONMENT "${korva_suite_environment}")
  endif()
endforeach()
