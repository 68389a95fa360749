# The installed headers of the module and the standalone host, as a program includes them:
# <emfsrc/module/emfsrc.h>, <emfsrc/standalone/emfsrc_host.h>, with only include/ on its path.
# In the tree they include one another from the repository root ("module/host/types.h"); the
# copies made here, under the build's include/emfsrc/, include "emfsrc/module/host/types.h"
# instead. The example and the installed tree use the copies; the project's own code never does.
set(EMFSRC_PUBLIC_HEADERS
  module/emfsrc.h
  standalone/emfsrc_host.h standalone/host.h standalone/reader.h standalone/streams.h standalone/walk.h)
file(GLOB EMFSRC_HOST_HEADERS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS module/host/*.h)
list(APPEND EMFSRC_PUBLIC_HEADERS ${EMFSRC_HOST_HEADERS})
set(EMFSRC_PUBLIC_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
foreach(header ${EMFSRC_PUBLIC_HEADERS})
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${header} text)
  string(REPLACE "#include \"module/" "#include \"emfsrc/module/" text "${text}")
  string(REPLACE "#include \"standalone/" "#include \"emfsrc/standalone/" text "${text}")
  # Written through a copy that changes the file only when its text does.
  file(WRITE ${CMAKE_BINARY_DIR}/public_headers.tmp "${text}")
  configure_file(${CMAKE_BINARY_DIR}/public_headers.tmp ${EMFSRC_PUBLIC_INCLUDE_DIR}/emfsrc/${header} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
endforeach()

# The version of the headers, for the converter's and for any program's preprocessor.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/version.h.in ${EMFSRC_PUBLIC_INCLUDE_DIR}/emfsrc/version.h @ONLY)
