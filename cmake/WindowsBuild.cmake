# Windows build (cross-compiled with MinGW-w64 on Debian, see mingw-w64-x86_64.cmake).
#
# Every program lands in BUILD/bin beside the DLLs it loads, laid out as the installer lays it
# out: Qt's DLLs, the platform and style plugins in platforms/ and styles/, and the compiler's
# runtime DLLs. A test that starts kinloom-extract.exe therefore starts it as a user would.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

get_filename_component(KINLOOM_QT_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)
# The compiler's own runtime: libstdc++ and libgcc beside the compiler, winpthread in the
# MinGW-w64 sysroot.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE KINLOOM_LIBSTDCXX_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
  OUTPUT_VARIABLE KINLOOM_LIBGCC_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(KINLOOM_WINPTHREAD_DLL libwinpthread-1.dll
  PATHS /usr/x86_64-w64-mingw32/lib /usr/x86_64-w64-mingw32/bin NO_DEFAULT_PATH REQUIRED)

set(KINLOOM_WINDOWS_DLLS
  ${KINLOOM_QT_PREFIX}/bin/Qt6Core.dll
  ${KINLOOM_QT_PREFIX}/bin/Qt6Gui.dll
  ${KINLOOM_QT_PREFIX}/bin/Qt6Widgets.dll
  ${KINLOOM_LIBSTDCXX_DLL}
  ${KINLOOM_LIBGCC_DLL}
  ${KINLOOM_WINPTHREAD_DLL})
# The window needs the windows platform plugin and the native style; the tests run on the
# offscreen platform, as they do on Linux.
set(KINLOOM_WINDOWS_PLUGINS
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll)
set(KINLOOM_WINDOWS_TEST_PLUGINS platforms/qoffscreen.dll)
foreach(dll IN LISTS KINLOOM_WINDOWS_DLLS)
  if(NOT EXISTS ${dll})
    message(FATAL_ERROR "The Windows build needs ${dll}")
  endif()
endforeach()

set(copies)
foreach(dll IN LISTS KINLOOM_WINDOWS_DLLS)
  get_filename_component(name ${dll} NAME)
  list(APPEND copies ${CMAKE_BINARY_DIR}/bin/${name})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} ${CMAKE_BINARY_DIR}/bin/${name}
    DEPENDS ${dll} VERBATIM)
endforeach()
foreach(plugin IN LISTS KINLOOM_WINDOWS_PLUGINS KINLOOM_WINDOWS_TEST_PLUGINS)
  list(APPEND copies ${CMAKE_BINARY_DIR}/bin/${plugin})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/${plugin}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KINLOOM_QT_PREFIX}/plugins/${plugin}
            ${CMAKE_BINARY_DIR}/bin/${plugin}
    DEPENDS ${KINLOOM_QT_PREFIX}/plugins/${plugin} VERBATIM)
endforeach()
add_custom_target(kinloom_windows_runtime ALL DEPENDS ${copies})

install(FILES ${KINLOOM_WINDOWS_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(plugin IN LISTS KINLOOM_WINDOWS_PLUGINS)
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${KINLOOM_QT_PREFIX}/plugins/${plugin} DESTINATION ${CMAKE_INSTALL_BINDIR}/${folder})
endforeach()

# Test programs (and GoogleTest's discovery of their cases) run under Wine, in a Wine prefix of
# the build folder's own: nothing of the user's own Wine setup or home folder is used.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(KINLOOM_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix for the tests")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                     WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

# Each program carries the resources Windows shows it by (packaging/windows/program.rc.in): the
# icon, the version information and the manifest.
enable_language(RC)
function(kinloom_windows_resources target description)
  set(KINLOOM_RC_NAME ${target})
  set(KINLOOM_RC_DESCRIPTION ${description})
  set(KINLOOM_RC_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/kinloom-db-extract.ico)
  set(KINLOOM_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in
    ${KINLOOM_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  # The resource compiler names no dependencies: the icon and the manifest are named here.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${KINLOOM_RC_ICON};${KINLOOM_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
