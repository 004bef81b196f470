# The texts of the Windows package, each installed with CR LF line ends
# (Notepad of older Windows shows a text with bare LFs as one line):
#   tools_windows_text(SOURCE FOLDER [NAME])
# copies SOURCE (relative to the source tree, or absolute) into FOLDER of
# the package, as NAME or under its own name. tools_windows_texts_done()
# makes the copies part of the build.

set_property(GLOBAL PROPERTY tools_windows_texts "")

function(tools_windows_text source folder)
  get_filename_component(in ${source} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  get_filename_component(name ${in} NAME)
  if(ARGC GREATER 2)
    set(name ${ARGV2})
  endif()
  set(copy ${PROJECT_BINARY_DIR}/crlf/${folder}/${name})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${copy}
            -P ${PROJECT_SOURCE_DIR}/cmake/crlf_copy.cmake
    DEPENDS ${in} ${PROJECT_SOURCE_DIR}/cmake/crlf_copy.cmake
            ${PROJECT_SOURCE_DIR}/cmake/write_crlf.cmake
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY tools_windows_texts ${copy})
  install(FILES ${copy} DESTINATION ${folder})
endfunction()

function(tools_windows_texts_done)
  get_property(copies GLOBAL PROPERTY tools_windows_texts)
  add_custom_target(crlf_texts ALL DEPENDS ${copies})
endfunction()
