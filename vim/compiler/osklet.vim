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
CompilerSet errorformat=%f:%l:%c:%m

let &cpo = s:cpo_save
unlet s:cpo_save
