# What a distribution's package takes beside the programs: the man page emfsrc(1), written by
# help2man from the command's own help, the bash completion, and the licence and documents.
include(GNUInstallDirs)

install(FILES LICENSE README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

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

  # bash-completion's own completionsdir, laid out under this install's data folder (a relative
  # destination keeps `cmake --install --prefix` working); without bash-completion, its usual place.
  if(NOT DEFINED CACHE{EMFSRC_BASH_COMPLETION_DIR})
    set(completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
      execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --define-variable=prefix=${CMAKE_INSTALL_PREFIX}
          --define-variable=datadir=${CMAKE_INSTALL_FULL_DATADIR} --variable=completionsdir bash-completion
        OUTPUT_VARIABLE found RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(status EQUAL 0 AND IS_ABSOLUTE "${found}")
        file(RELATIVE_PATH relative ${CMAKE_INSTALL_PREFIX} ${found})
        if(relative MATCHES "^\\.\\./")
          set(completions ${found})
        else()
          set(completions ${relative})
        endif()
      endif()
    endif()
    set(EMFSRC_BASH_COMPLETION_DIR ${completions} CACHE STRING
      "Where the bash completion of emfsrc is installed (relative to the prefix, or absolute)")
  endif()
  install(FILES tools/completion/emfsrc.bash DESTINATION ${EMFSRC_BASH_COMPLETION_DIR} RENAME emfsrc)
endif()
