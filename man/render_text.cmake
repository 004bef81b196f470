# Renders one manual page as plain text, without bold or underline, with
# CR LF line ends for Windows:
#   cmake -DGROFF=groff -DPAGE=osklet.1 -DTEXT=osklet.txt -P render_text.cmake

execute_process(
  COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-o -P-u ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff failed on ${PAGE} (${status}):\n${errors}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/write_crlf.cmake)
write_crlf(${TEXT} "${text}")
