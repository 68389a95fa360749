# What a distribution's package takes beside the programs: the man page emfsrc(1), written by
# help2man from the command's own help.
include(GNUInstallDirs)

if(EMFSRC_WITH_TOOLS)
  # help2man runs the command it describes, so the page cannot be made when cross-compiling.
  find_program(EMFSRC_HELP2MAN help2man DOC "help2man, which writes the man page (empty: no man page)")
  if(NOT EMFSRC_HELP2MAN)
    message(STATUS "help2man not found (EMFSRC_HELP2MAN): the man page emfsrc(1) is not built")
  elseif(CMAKE_CROSSCOMPILING)
    message(STATUS "Cross-compiling: the man page emfsrc(1) is not built (help2man runs the command)")
  else()
    set(EMFSRC_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/man/emfsrc.1)
    add_custom_command(OUTPUT ${EMFSRC_MAN_PAGE}
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.sh $<TARGET_FILE:emfsrc-cli> ${EMFSRC_HELP2MAN}
        ${CMAKE_CURRENT_SOURCE_DIR}/tools/emfsrc.h2m.in ${EMFSRC_MAN_PAGE}
      DEPENDS emfsrc-cli ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.sh ${CMAKE_CURRENT_SOURCE_DIR}/tools/emfsrc.h2m.in
      COMMENT "Writing the man page emfsrc(1) with help2man"
      VERBATIM)
    add_custom_target(emfsrc-man ALL DEPENDS ${EMFSRC_MAN_PAGE})
    install(FILES ${EMFSRC_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()
