# Installs the build into a scratch prefix, as `cmake --install` does for a
# user, and checks that the prefix holds exactly the expected files.
#   -DBUILD=<build folder> -DPREFIX=<scratch prefix> -DEXPECTED=<path|path|...>
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

string(REPLACE "|" ";" expected "${EXPECTED}")
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
  list(JOIN installed "\n  " installed_text)
  list(JOIN expected "\n  " expected_text)
  message(FATAL_ERROR "installed:\n  ${installed_text}\nexpected:\n  ${expected_text}")
endif()

execute_process(COMMAND test -x "${PREFIX}/bin/tarnwick" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PREFIX}/bin/tarnwick is not executable")
endif()
file(REMOVE_RECURSE "${PREFIX}")
