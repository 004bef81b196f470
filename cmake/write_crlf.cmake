# write_crlf(FILE TEXT): writes TEXT to FILE with CR LF line ends, as the
# Windows package's texts have them (Notepad of older Windows shows a text
# with bare LFs as one line). Line ends already CR LF stay as they are.
function(write_crlf file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()
