#!/bin/sh
# The Windows package is one folder: its osklet.txt must send the reader to
# the README beside it, not to a share/doc that is not there.
# usage: windows_pages_test.sh OSKLET_TXT
text=$(tr -s ' \r\n' '   ' < "$1") || exit 1
case $text in
  *"README.txt installed with the tools, in the same folder as this text,"*)
    ;;
  *)
    echo "$1 does not say that the README is beside it"
    exit 1
    ;;
esac
case $text in
  *share/doc*)
    echo "$1 sends the reader to share/doc"
    exit 1
    ;;
esac
