#!/usr/bin/env bash
# Runs the game against a stand-in server on a free port:
#   with_server.sh SERVER_BINARY CONTENT_ROOT GAME_BINARY GAME_ARGS...
# The server's address goes to the game as --server; the game's exit status is returned.
# With HR_COLLECT=FILE in the environment the server appends what its collector receives to FILE.
set -u
server=$1 root=$2 game=$3
shift 3
out=$(mktemp)
collect=()
[ -n "${HR_COLLECT:-}" ] && collect=(--collect "$HR_COLLECT")
"$server" --root "$root" --port 0 "${collect[@]}" >"$out" 2>/dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -f "$out"' EXIT
url=
# Up to 30 s for its "listening on" line: a loaded machine may be slow to start it.
for _ in $(seq 1 300); do
  url=$(sed -n 's/^listening on \(http:\/\/[^ ]*\/\)$/\1/p' "$out")
  [ -n "$url" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "with_server.sh: the stand-in server did not start" >&2
  exit 1
fi
"$game" "$@" --server "$url"
