# Install layout and CPack archives. The module goes where our host tools and
# the README look for it; hosts on Windows and macOS use folders of their own.
#   lib/ffgl/Zel_Snow_FREE.so              the plug-in
#   bin/ffgl-host                          the command-line host
#   share/doc/zelsnow-free/README.md, LICENSE, images/guide/*.png (the guide for VJs, its pictures)
# Installed binaries carry no debug information: `cmake --install --strip`,
# and CPack strips what it packs.
# Included last from the top-level CMakeLists.txt, once every target exists.
# On Windows everything sits side by side in one folder, as the zip a VJ
# unpacks next to (or into) the host's plug-in folder:
#   Zel_Snow_FREE.dll, ffgl-host.exe, README.md, LICENSE, images/guide/*.png
# A package's README is the user's guide, docs/guide.md; the repository's own
# README is for those who build it and stays in the source archive.
include(GNUInstallDirs)

if(WIN32)
    set(ZEL_INSTALL_PLUGINDIR ".")
    set(ZEL_INSTALL_DOCDIR ".")
    set(ZEL_INSTALL_BINDIR ".")
else()
    set(ZEL_INSTALL_PLUGINDIR "lib/ffgl" CACHE STRING "Where the FFGL module is installed, under the prefix")
    set(ZEL_INSTALL_DOCDIR "share/doc/zelsnow-free" CACHE STRING "Where the README and licence are installed")
    set(ZEL_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()

# A module has no dependants to find it, so no RPATH and no soname links.
install(TARGETS Zel_Snow_FREE LIBRARY DESTINATION ${ZEL_INSTALL_PLUGINDIR} COMPONENT plugin)
if(TARGET ffgl-host)
    install(TARGETS ffgl-host RUNTIME DESTINATION ${ZEL_INSTALL_BINDIR} COMPONENT tools)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md DESTINATION ${ZEL_INSTALL_DOCDIR} RENAME README.md COMPONENT plugin)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${ZEL_INSTALL_DOCDIR} COMPONENT plugin)
# Beside the guide at the relative path its image links use.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images/guide DESTINATION ${ZEL_INSTALL_DOCDIR}/images COMPONENT plugin
        FILES_MATCHING PATTERN "*.png")

set(CPACK_PACKAGE_NAME "zelsnow-free")
set(CPACK_PACKAGE_VENDOR "KVQL Video")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZelSnow FREE: a falling-snow FFGL 2.1 source plug-in, with an FFGL host tool")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/docs/guide.md)
if(WIN32)
    # zelsnow-free-1.0.0-win64.zip, without debug information.
    set(CPACK_GENERATOR "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64")
else()
    set(CPACK_GENERATOR "TGZ")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_STRIP_FILES TRUE)
# The source archive is the tracked tree: no build folders, renders or editor files.
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-source")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/" "/render-out/" "\\\\.swp$")
include(CPack)
