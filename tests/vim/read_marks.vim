" Run by compiler_test.sh in vim -es in a folder of files that begin with
" a UTF-8 byte-order mark, marked.e the current buffer: :make (also of
" other.e, not loaded) and :lmake with :compiler osklet, then with
" 'fileencodings' that reads the mark as Latin-1 text, :make of kept.e.
" Writes to $QUICKFIX_OUT one line per entry, and where a jump to it
" lands.
let s:lines = []

" Each entry of the list, then the place and byte a jump to it gives.
function! s:Record(kind, entries, jump) abort
  let l:i = 0
  for l:entry in a:entries
    let l:i += 1
    execute a:jump l:i
    call add(s:lines, printf('%s %s %d %d at %d %d %s', a:kind,
          \ fnamemodify(bufname(l:entry.bufnr), ':t'), l:entry.lnum,
          \ l:entry.col, line('.'), col('.'),
          \ strtrans(getline('.')[col('.') - 1])))
  endfor
endfunction

compiler osklet
make! other.e
call s:Record('qf', getqflist(), 'cc')
buffer marked.e
lmake!
call s:Record('ll', getloclist(0), 'll')

set fileencodings=latin1
edit kept.e
compiler osklet
make!
call s:Record('kept', getqflist(), 'cc')

call writefile(s:lines, $QUICKFIX_OUT)
qall!
