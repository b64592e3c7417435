# Installs a build into an empty folder, as the packages take it, and checks that the given files
# are there.
#   cmake -DBUILD=<build folder> -DPREFIX=<folder> -DFILES="<path>|<path>..." -P installed_files.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed: ${status}")
endif()
string(REPLACE "|" ";" files "${FILES}")
set(missing)
foreach(file IN LISTS files)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
if(missing)
  message(FATAL_ERROR "Not installed: ${missing}")
endif()
message(STATUS "Installed: ${FILES}")
