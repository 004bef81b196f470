# tools_gzip(FILE TARGET): FILE.gz beside FILE, made at build time by
# TARGET, at the highest level and without gzip's name and time stamp, as
# Debian wants documentation compressed and builds reproducible.
tools_package_program(TOOLS_GZIP gzip gzip)
if(NOT TOOLS_GZIP)
  message(FATAL_ERROR "gzip not found: install gzip")
endif()
function(tools_gzip file target)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${TOOLS_GZIP} -9 -n -k -f ${file}
    DEPENDS ${file}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${file}.gz)
endfunction()
