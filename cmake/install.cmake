# What `cmake --install` puts in place: the command, the module's shared library, the standalone
# host, their headers under include/emfsrc/, a CMake package and pkg-config files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(EMFSRC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/emfsrc)

set(EMFSRC_INSTALLED_TARGETS emfsrc emfsrc-host)
if(EMFSRC_WITH_TOOLS)
  list(APPEND EMFSRC_INSTALLED_TARGETS emfsrc-convert)
endif()
install(TARGETS ${EMFSRC_INSTALLED_TARGETS} EXPORT emfsrcTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(EMFSRC_WITH_TOOLS)
  install(TARGETS emfsrc-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # What `emfsrc png` and `emfsrc pdf` run (the command itself loads no painting library).
  if(TARGET emfsrc-paint-cli)
    install(TARGETS emfsrc-paint-cli RUNTIME DESTINATION ${EMFSRC_PAINTER_DIR})
  endif()
endif()

# The headers, included as <emfsrc/...> with only include/ on the path: the copies of
# public_headers.cmake for the module and the host, the converter's as they are.
install(DIRECTORY ${EMFSRC_PUBLIC_INCLUDE_DIR}/emfsrc/module ${EMFSRC_PUBLIC_INCLUDE_DIR}/emfsrc/standalone
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/emfsrc FILES_MATCHING PATTERN "*.h")
install(FILES ${EMFSRC_PUBLIC_INCLUDE_DIR}/emfsrc/version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/emfsrc)
if(EMFSRC_WITH_TOOLS)
  install(FILES include/emfsrc/convert.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/emfsrc)
endif()

install(EXPORT emfsrcTargets NAMESPACE emfsrc:: DESTINATION ${EMFSRC_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/emfsrcConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/emfsrcConfig.cmake INSTALL_DESTINATION ${EMFSRC_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/emfsrcConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/emfsrcConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/emfsrcConfigVersion.cmake DESTINATION ${EMFSRC_CMAKE_DIR})

# The pkg-config files find the prefix from where they lie, so a staged or moved install works.
file(RELATIVE_PATH EMFSRC_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
set(EMFSRC_PC_FILES emfsrc emfsrc-host)
if(EMFSRC_WITH_TOOLS)
  list(APPEND EMFSRC_PC_FILES emfsrc-convert)
endif()
foreach(pc ${EMFSRC_PC_FILES})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
