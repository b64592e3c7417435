# The Windows installer, made by CPack's NSIS generator (makensis from Debian's nsis package):
#   cpack -G NSIS   (in the build folder)
# It installs into "Program Files\Kinloom DB Extract":
#   bin\kinloom-db-extract.exe, bin\kinloom-extract.exe, bin\kinloom-sample-db.exe, the Qt and
#   compiler runtime DLLs beside them, bin\platforms\qwindows.dll and
#   bin\styles\qwindowsvistastyle.dll
#   README.md, COPYING, and Qt's licence texts in licences\qt
# with a Start-menu entry for the window and an uninstaller. "/S" installs and uninstalls
# without questions.

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/COPYING DESTINATION .)
# Qt is shipped as DLLs under the LGPL; its licence texts travel with it when they are at hand.
if(EXISTS ${KINLOOM_QT_PREFIX}/../LICENSES)
  install(DIRECTORY ${KINLOOM_QT_PREFIX}/../LICENSES/ DESTINATION licences/qt)
endif()

set(CPACK_GENERATOR NSIS)
# A 64-bit installer for 64-bit programs: it needs no 32-bit layer of Windows and installs into
# the 64-bit "Program Files".
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_PACKAGE_NAME "Kinloom DB Extract")
set(CPACK_PACKAGE_VENDOR "Kinloom DB Extract developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "export DNA-match data from a Kinloom database to CSV files")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kinloom DB Extract")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Kinloom DB Extract")
set(CPACK_PACKAGE_FILE_NAME "kinloom-db-extract-${PROJECT_VERSION}-win64")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
# The Start-menu entry for the window; the command-line tool is started from a console.
set(CPACK_PACKAGE_EXECUTABLES "kinloom-db-extract;Kinloom DB Extract")
set(CPACK_NSIS_DISPLAY_NAME "Kinloom DB Extract ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Kinloom DB Extract")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\kinloom-db-extract.exe")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
# Uninstalling removes every registry key the installer made. CPack's own rules remove the
# program's key (Software\<vendor>\<key>) but leave the vendor's key above it, empty; it goes
# too when no other program keeps a key in it.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
  "DeleteRegKey SHCTX \\\"Software\\\\${CPACK_PACKAGE_VENDOR}\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\\\"
  DeleteRegKey /ifempty SHCTX \\\"Software\\\\${CPACK_PACKAGE_VENDOR}\\\"")
set(CPACK_STRIP_FILES ON)
include(CPack)
