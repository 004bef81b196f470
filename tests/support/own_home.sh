# Sourced by a test that starts a program which writes into the user's
# folders (an editor, Wine, git): `own_home DIR` gives it a home of its
# own, DIR/home, and the XDG folders under it, so that the test leaves
# the user's own as they were.
own_home() {
  export HOME="$1/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
  mkdir -p "$HOME"
}
