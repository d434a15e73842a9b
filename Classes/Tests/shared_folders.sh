# Sourced by the builders of what a CTest run shares (shared_bundle_build.sh, shared_home_build.sh):
# each is made into a folder named by its inputs (LINK.<stamp>), LINK a link to the newest.

# LINK leads to NAME: up to date.
linked() { [ -L "$1" ] && [ "$(readlink "$1")" = "$2" ]; }

# Points LINK at NAME; the folder it led to before may still be read by a case that started on it,
# older ones go.
#   publish LINK NAME
publish() {
  link=$1 target=$2
  previous=$(readlink "$link" 2>/dev/null || true)
  # An older layout left a folder where the link goes.
  [ -L "$link" ] || rm -rf "$link"
  # Named relative to its own folder, so the build folder can move.
  ln -sfn "$target" "$link.link" && mv -T "$link.link" "$link" || exit 1
  for old in "$link".*; do
    [ -d "$old" ] || continue
    case "$(basename "$old")" in "$target" | "$previous") ;; *) rm -rf "$old" ;; esac
  done
}
