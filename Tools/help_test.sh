#!/usr/bin/env bash
# Every program answers --help with its usage on standard output and status 0,
# and leaves the folder it runs in as it was (a program that took "--help" for
# a path would create it).
# Arguments: NAME=PROGRAM ... (an empty PROGRAM: not built here, skipped).
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
for entry in "$@"; do
  name="${entry%%=*}"
  program="${entry#*=}"
  [ -n "$program" ] || continue
  dir="$work/$name"
  mkdir -p "$dir/run" "$dir/home"
  status=0
  (cd "$dir/run" && HOME="$dir/home" "$program" --help > "$dir/out" 2> "$dir/err") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name --help: status $status"; cat "$dir/err"; failed=1; continue
  fi
  if ! grep -q "usage:" "$dir/out"; then
    echo "$name --help: no usage on standard output"; cat "$dir/out" "$dir/err"; failed=1
  fi
  if [ -n "$(ls -A "$dir/run")" ]; then
    echo "$name --help: wrote into its folder:"; ls -A "$dir/run"; failed=1
  fi
done
[ "$failed" -eq 0 ] && echo ok
exit "$failed"
