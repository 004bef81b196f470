" Vim compiler file
" Compiler:	osklet-files, layout checks of Eiffel classes (palovex-tools)
"
" :compiler osklet, then :make checks the current file as saved and fills
" the quickfix list. osklet-files names the file in each line and counts
" columns in bytes, a tab as one, which is what %c reads.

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

let &cpo = s:cpo_save
unlet s:cpo_save
