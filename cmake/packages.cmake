# The build and the tests find the programs and files they need only
# through the packages of tests/packages.txt, so that the list that make check and CI install from
# is the list the tests use. Each package a test uses is recorded; the
# record, packages-used.txt in the build folder, is what the test
# packages_are_in_step_with_the_tests holds against the list.

set(TOOLS_PACKAGE_LIST ${PROJECT_SOURCE_DIR}/tests/packages.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TOOLS_PACKAGE_LIST})
file(STRINGS ${TOOLS_PACKAGE_LIST} package_lines REGEX "^[^# \t]")
set(TOOLS_LISTED_PACKAGES)
foreach(line IN LISTS package_lines)
  string(REGEX MATCH "^[^ \t]+" package "${line}")
  list(APPEND TOOLS_LISTED_PACKAGES ${package})
endforeach()
set_property(GLOBAL PROPERTY TOOLS_USED_PACKAGES)

# Records that tests use the packages, which must be listed.
function(tools_package_used)
  foreach(package IN LISTS ARGN)
    if(NOT package IN_LIST TOOLS_LISTED_PACKAGES)
      message(FATAL_ERROR "package ${package} is not in ${TOOLS_PACKAGE_LIST}")
    endif()
    set_property(GLOBAL APPEND PROPERTY TOOLS_USED_PACKAGES ${package})
  endforeach()
endfunction()

# Finds `program` of `package` into `var` (empty where it is missing) and
# sets `var`_PACKAGE to the package, for a test's message when it skips.
function(tools_package_program var package program)
  tools_package_used(${package})
  find_program(${var} ${program} NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${var})
    set(${var} "" PARENT_SCOPE)
  endif()
  set(${var}_PACKAGE ${package} PARENT_SCOPE)
endfunction()

# Finds the folder that holds `file` of `package` into `var`, as
# find_path does, on the build machine also when cross-compiling.
function(tools_package_path var package file)
  tools_package_used(${package})
  find_path(${var} ${file} NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${var})
    set(${var} "" PARENT_SCOPE)
  endif()
  set(${var}_PACKAGE ${package} PARENT_SCOPE)
endfunction()

# Writes the record, once every test is defined.
function(tools_write_used_packages)
  get_property(used GLOBAL PROPERTY TOOLS_USED_PACKAGES)
  list(REMOVE_DUPLICATES used)
  list(SORT used)
  list(JOIN used "\n" text)
  file(WRITE ${PROJECT_BINARY_DIR}/packages-used.txt "${text}\n")
endfunction()
