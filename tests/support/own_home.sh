# Sourced by a test that starts a program which writes into the user's
# folders (an editor, Wine): `own_home DIR` makes DIR the program's home
# folder and puts the XDG folders in it, so that the test leaves the
# user's own as they were. POSIX sh.
own_home() {
  mkdir -p "$1" || return 1
  HOME=$1
  XDG_CONFIG_HOME=$1/.config XDG_CACHE_HOME=$1/.cache
  XDG_DATA_HOME=$1/.local/share XDG_STATE_HOME=$1/.local/state
  export HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
}
