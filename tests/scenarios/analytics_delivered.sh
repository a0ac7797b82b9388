#!/usr/bin/env bash
# The events a launch against the stand-in server accepts reach its collector by the time the
# game has quit, each once:
#   analytics_delivered.sh SERVER_BINARY CONTENT_ROOT GAME_BINARY SCRIPT
set -u
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
HR_COLLECT="$dir/collected.ndjson" "$here/with_server.sh" "$1" "$2" "$3" --headless --seed 1 \
  --prefs "$dir/prefs.sqlite" --events "$dir/events.ndjson" --script "$4" || exit 1
fail=0
for name in GameLaunch_com.orin.herorescue VersionNo_1.0 Level_1_Play; do
  n=$(grep -c "\"name\":\"$name\"" "$dir/collected.ndjson" 2>/dev/null)
  if [ "${n:-0}" != 1 ]; then
    echo "analytics_delivered.sh: the collector got $name ${n:-0} times, expected once" >&2
    fail=1
  fi
done
accepted=$(wc -l <"$dir/events.ndjson")
ids=$(sed -n 's/^{"id":"\([^"]*\)".*/\1/p' "$dir/collected.ndjson" | sort -u | wc -l)
if [ "$accepted" -ne "$ids" ]; then
  echo "analytics_delivered.sh: $accepted events accepted, $ids distinct ids collected" >&2
  fail=1
fi
exit $fail
