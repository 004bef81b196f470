" Vim compiler file
" Compiler:	osklet-files, layout checks of Eiffel classes (palovex-tools)
"
" :compiler osklet, then :make checks the current file as saved and fills
" the quickfix list. osklet-files names the file in each line and counts
" columns in bytes, a tab as one, which is what %c reads. In line 1 it
" counts a UTF-8 byte-order mark that begins the file, which vim drops
" as it reads the file: after :make the entries of line 1 of such a file
" move back by the mark's three bytes, which no errorformat could see.

if exists("current_compiler")
  finish
endif
let current_compiler = "osklet"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

" %:S quotes the file name for the shell, spaces and quotes included.
CompilerSet makeprg=osklet-files\ --\ %:S
" Only osklet's own lines: FILE:LINE:COLUMN: and one of its two messages,
" to the end of the line. Anchored there, %f takes a file name with
" colons and digits in it whole, and a compiler's "main.c:10:5: warning"
" is no entry.
let s:messages = '%\%%(tab(s) not at the beginning of line%$'
      \ . '%\|double spaces%$%\)%\@='
execute 'CompilerSet errorformat='
      \ . escape('%f:%l:%c:' . s:messages . '%m', ' \|"')
unlet s:messages

" Whether vim holds the text of buffer `bufnr` without the byte-order mark
" that begins its file, as it does when it reads the file as UTF-8 (and
" sets 'bomb'). A buffer not yet loaded is loaded to tell, as a jump to
" the entry would.
function! s:DropsMark(bufnr) abort
  let name = fnamemodify(bufname(a:bufnr), ':p')
  if !filereadable(name)
    return 0
  endif
  let bytes = readfile(name, 'B')
  if len(bytes) < 3 || bytes[0 : 2] != 0zEFBBBF
    return 0
  endif
  call bufload(a:bufnr)
  return getbufvar(a:bufnr, '&bomb')
endfunction

" After osklet's :make or :lmake: line 1's entries in the buffer's columns.
function! s:AfterMarks(location) abort
  if get(b:, 'current_compiler', get(g:, 'current_compiler', '')) !=# 'osklet'
    return
  endif
  let entries = a:location ? getloclist(0) : getqflist()
  let drops = {}
  let moved = 0
  for entry in entries
    if !entry.valid || entry.lnum != 1 || entry.col <= 3 || entry.bufnr <= 0
      continue
    endif
    if !has_key(drops, entry.bufnr)
      let drops[entry.bufnr] = s:DropsMark(entry.bufnr)
    endif
    if drops[entry.bufnr]
      let entry.col -= 3
      let moved = 1
    endif
  endfor
  if !moved
    return
  endif
  if a:location
    call setloclist(0, [], 'r', {'items': entries})
  else
    call setqflist([], 'r', {'items': entries})
  endif
endfunction

augroup osklet_compiler
  autocmd!
  autocmd QuickFixCmdPost make,lmake
        \ call s:AfterMarks(expand('<amatch>') ==# 'lmake')
augroup END

let &cpo = s:cpo_save
unlet s:cpo_save
