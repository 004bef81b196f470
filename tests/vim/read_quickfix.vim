" Run by compiler_test.sh in vim -es with the file to check as the current
" buffer: :compiler osklet, :make, then writes to $QUICKFIX_OUT one line
" per quickfix entry and one per jump to it, :cnext and Enter in :copen,
" then how many entries a compiler's line gives.
compiler osklet
make!
let s:file = bufnr('%')
let s:lines = []
for s:entry in getqflist()
  call add(s:lines, printf('entry %s %d %d %d %s', s:entry.bufnr == s:file
        \ ? 'file' : 'other', s:entry.lnum, s:entry.col, s:entry.valid,
        \ s:entry.text))
endfor

" Where the cursor is, and the byte under it.
function! s:Place(how) abort
  call add(s:lines, printf('%s %s %d %d %s', a:how, bufnr('%') == s:file
        \ ? 'file' : 'other', line('.'), col('.'),
        \ strtrans(getline('.')[col('.') - 1])))
endfunction

cfirst
call s:Place('cfirst')
for s:i in range(2, len(getqflist()))
  cnext
  call s:Place('cnext')
endfor
" Enter on the third line of the quickfix window jumps to that entry.
copen
3
execute "normal \<CR>"
call s:Place('enter')

" A line that is not osklet's gives no entry to jump to, read with the
" errorformat that :compiler set for the buffer.
let s:foreign = getqflist({'efm': &l:errorformat, 'lines':
      \ ['main.c:10:5: warning: unused variable ''x'' [-Wunused-variable]']})
call add(s:lines, printf('foreign valid %d',
      \ len(filter(s:foreign.items, 'v:val.valid'))))

call writefile(s:lines, $QUICKFIX_OUT)
qall!
