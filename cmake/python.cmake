# The Python module emfsrc: the extension on the converter library, the package laid out in
# <build>/python (PYTHONPATH=<build>/python imports it), its tests under ctest, and its install.
option(EMFSRC_WITH_PYTHON "Build the Python module emfsrc (needs Python's headers and pybind11)" OFF)
if(NOT EMFSRC_WITH_PYTHON)
  return()
endif()
if(NOT EMFSRC_WITH_TOOLS)
  message(FATAL_ERROR "EMFSRC_WITH_PYTHON needs EMFSRC_WITH_TOOLS: the module is built on the converter")
endif()

# Debian's interpreter, whose pybind11, pytest and Dask the module is built and tested with; an
# interpreter that comes earlier on PATH is taken only when named with -DPython3_EXECUTABLE.
if(EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter the module is built for")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)
find_package(pybind11 CONFIG REQUIRED)
set(EMFSRC_PYTHON_INSTALL_DIR "${Python3_SITEARCH}" CACHE PATH
  "Where cmake --install puts the package emfsrc (relative: under the install prefix)")

set(EMFSRC_PYTHON_BUILD_DIR ${CMAKE_BINARY_DIR}/python)
set(EMFSRC_PYTHON_PACKAGE_FILES __init__.py py.typed _emfsrc.pyi pillow.py)

# The converter is linked in whole, so the extension needs no emfsrc library at run time; its own
# symbols stay inside it, and it exports PyInit__emfsrc alone. NO_EXTRAS: no link-time
# optimisation, which would reach only module.cpp, the converter's objects being ordinary ones.
pybind11_add_module(_emfsrc MODULE NO_EXTRAS ${PROJECT_SOURCE_DIR}/python/module.cpp)
target_link_libraries(_emfsrc PRIVATE emfsrc-convert-static)
target_compile_options(_emfsrc PRIVATE ${EMFSRC_WARNINGS})
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_link_options(_emfsrc PRIVATE -Wl,--exclude-libs,ALL)
endif()
set_target_properties(_emfsrc PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${EMFSRC_PYTHON_BUILD_DIR}/emfsrc)
foreach(file ${EMFSRC_PYTHON_PACKAGE_FILES})
  configure_file(${PROJECT_SOURCE_DIR}/python/emfsrc/${file} ${EMFSRC_PYTHON_BUILD_DIR}/emfsrc/${file} COPYONLY)
endforeach()

install(TARGETS _emfsrc LIBRARY DESTINATION ${EMFSRC_PYTHON_INSTALL_DIR}/emfsrc)
list(TRANSFORM EMFSRC_PYTHON_PACKAGE_FILES PREPEND ${EMFSRC_PYTHON_BUILD_DIR}/emfsrc/
  OUTPUT_VARIABLE EMFSRC_PYTHON_BUILT_FILES)
install(FILES ${EMFSRC_PYTHON_BUILT_FILES} DESTINATION ${EMFSRC_PYTHON_INSTALL_DIR}/emfsrc)

if(EMFSRC_WITH_TESTS)
  # Each test file is a ctest test, run by the interpreter the module is built for on the
  # package in the build folder. pytest writes nothing into the source tree.
  set(EMFSRC_PYTHON_TEST_ENVIRONMENT
    PYTHONPATH=${EMFSRC_PYTHON_BUILD_DIR}
    PYTHONDONTWRITEBYTECODE=1
    EMFSRC_COMMAND=$<TARGET_FILE:emfsrc-cli>
    EMFSRC_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    EMFSRC_CORPUS_DIR=${PROJECT_SOURCE_DIR}/../shared/corpus)
  file(GLOB EMFSRC_PYTHON_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/tests/test_*.py)
  foreach(test_file ${EMFSRC_PYTHON_TESTS})
    get_filename_component(name ${test_file} NAME_WE)
    string(REGEX REPLACE "^test_" "" name ${name})
    add_test(NAME python_${name}
      COMMAND ${Python3_EXECUTABLE} -m pytest -p no:cacheprovider -q -rs ${test_file})
    # A file whose every test skips (no corpus beside the checkout) shows as skipped.
    set_tests_properties(python_${name} PROPERTIES ENVIRONMENT "${EMFSRC_PYTHON_TEST_ENVIRONMENT}"
      SKIP_REGULAR_EXPRESSION "(^|\n)[0-9]+ skipped in ")
  endforeach()
  # The Dask run starts a cluster of worker processes.
  set_tests_properties(python_dask PROPERTIES TIMEOUT 900)

  # The types of the package, its tests and the Dask example hold (Dask's own calls are untyped).
  find_program(EMFSRC_MYPY mypy)
  if(EMFSRC_MYPY)
    add_test(NAME python_types
      COMMAND ${Python3_EXECUTABLE} -m mypy --strict --allow-untyped-calls --cache-dir=${CMAKE_BINARY_DIR}/mypy-cache
        ${EMFSRC_PYTHON_BUILD_DIR}/emfsrc ${PROJECT_SOURCE_DIR}/python/tests ${PROJECT_SOURCE_DIR}/examples/dask_convert.py)
    set_tests_properties(python_types PROPERTIES ENVIRONMENT MYPYPATH=${EMFSRC_PYTHON_BUILD_DIR})
  endif()

  # The package as `cmake --install` lays it out works on its own.
  if(IS_ABSOLUTE "${EMFSRC_PYTHON_INSTALL_DIR}")
    set(EMFSRC_PYTHON_INSTALLED_DIR ${EMFSRC_PYTHON_INSTALL_DIR})
  else()
    set(EMFSRC_PYTHON_INSTALLED_DIR ${CMAKE_INSTALL_PREFIX}/${EMFSRC_PYTHON_INSTALL_DIR})
  endif()
  add_test(NAME python_installed_package
    COMMAND sh ${PROJECT_SOURCE_DIR}/python/tests/installed_package.sh ${CMAKE_BINARY_DIR}
      ${EMFSRC_PYTHON_INSTALLED_DIR} ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/examples/sample.emf)

  # The extension's strong symbols are its entry point alone (the weak ones are the C++
  # runtime's templates, which every extension carries).
  add_test(NAME python_exported_symbols
    COMMAND sh -c "test \"$(nm -D --defined-only $<TARGET_FILE:_emfsrc> | awk '$2 ~ /^[TDBR]$/ {print $3}' | tr '\\n' ' ')\" = 'PyInit__emfsrc '")
endif()
