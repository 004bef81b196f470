# Copies a text with CR LF line ends, for the Windows package:
#   cmake -DIN=README.md -DOUT=README.md -P crlf_copy.cmake
include(${CMAKE_CURRENT_LIST_DIR}/write_crlf.cmake)
file(READ ${IN} text)
write_crlf(${OUT} "${text}")
