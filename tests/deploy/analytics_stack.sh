#!/usr/bin/env bash
# The maker's analytics side as deploy/run-local starts it (nginx, two ClickHouse shards), with
# the real game and many simulated devices sending to it:
#   analytics_stack.sh MODE GAME LOAD_TOOL BUILD_DIR [SCREENSHOT]
# MODE:
#   end-to-end  game + devices → nginx → ClickHouse → the dashboard in headless Chromium: every id
#               stored once, spread over both shards, the page's numbers equal to ClickHouse's,
#               the read-only query location refusing writes; writes SCREENSHOT
#   dedupe      every batch sent twice counts once (and merges down to one row)
#   kill        a shard killed while games and devices send: nothing 2xx until it is back, all
#               delivered after its restart, the count exact
#   body-limit  a body over the limit gets 413, nothing stored; the game's batches over it are
#               refused and it delivers every event in smaller ones
# Exit 77 (skipped, said on stderr) only when nginx, clickhouse-server or chromium is missing.
set -u
mode=$1 game=$2 load=$3 build=$4 screenshot=${5:-}
src=$(cd "$(dirname "$0")/../.." && pwd)
say() { echo "analytics_stack.sh $mode: $*" >&2; }
failures=0
check() {  # check DESCRIPTION ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    say "FAILED: $1: got '$2', expected '$3'"
    failures=$((failures + 1))
  fi
}

for tool in nginx clickhouse-server chromium; do
  if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ]; then
    say "$tool is not installed (scripts/install-deps installs it): skipped"
    exit 77
  fi
done

dir=$(mktemp -d)
trap '"$src/deploy/run-local" --stop "$dir/stack" >/dev/null 2>&1; rm -rf "$dir"' EXIT
HR_BUILD_DIR=$build "$src/deploy/run-local" "$dir/stack" >"$dir/urls" || { say "run-local failed"; exit 1; }
url() { awk -v k="$1" '$1 == k {print $2}' "$dir/urls"; }
content=$(url content) collect=$(url collect) dashboard=$(url dashboard) readonly_ch=$(url clickhouse)
ports=($(cat "$dir/stack/clickhouse-ports"))
admin_password=$(sed -n 's/^ADMIN_PASSWORD=//p' "$src/deploy/run-local.settings")
# A query to one shard as the administrator (not through nginx): the truth the checks compare to.
admin() {  # admin SHARD SQL
  curl -sS --max-time 30 -u "default:$admin_password" "http://127.0.0.1:${ports[$(($1 - 1))]}/" --data-binary "$2"
}
total() { admin 1 "SELECT count() FROM hr.events_all FINAL"; }
# Plays the campaign from a store in FOLDER (a fresh one the first time), appending to its events.
play() {
  "$game" --headless --autoplay --seed "${2:-1}" --server "$content" --prefs "$1/prefs.sqlite" \
    --events "$1/events.ndjson" --log "$1/log.txt" >"$1/stdout.txt" 2>"$1/stderr.txt" ||
    { say "the game failed: $(tail -n 3 "$1/stderr.txt")"; failures=$((failures + 1)); }
}
# Waits (60 s) until ClickHouse's events_all holds COUNT rows, the game in FOLDER having played
# against a fresh stack. The game sends what is left at its quit within a budget of a second; what
# a loaded machine's ClickHouse did not take in that time stays in the game's queue, and a launch
# that accepts no event (a script without "analytics ready") sends it again at its own quit.
delivered() {  # delivered FOLDER COUNT
  local deadline=$((SECONDS + 60))
  printf 'run 1\nquit\n' >"$1/deliver.txt"
  until [ "$(total)" = "$2" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      say "the game's events did not all reach ClickHouse: $(total) of $2"
      return 1
    fi
    "$game" --headless --seed 1 --server "$content" --prefs "$1/prefs.sqlite" --script "$1/deliver.txt" \
      --log "$1/deliver-log.txt" >/dev/null 2>&1
    sleep 0.2
  done
}
ids_of_events() { sed -n 's/^{"id":"\([^"]*\)".*/\1/p' "$@"; }
wait_shard() {  # wait_shard N: until it answers (30 s)
  for _ in $(seq 300); do admin "$1" "SELECT 1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  say "shard $1 did not come back"
  return 1
}
# The statuses nginx answered the collector's POSTs with, counted: " 12 200  3 503 ".
collect_statuses() {
  sed -n 's|.*"POST /OrinAnalytics/collect[^"]*" \([0-9]*\) .*|\1|p' "$dir/stack/nginx/logs/access.log" | sort | uniq -c |
    tr -s ' ' | tr '\n' ' '
}

# Plays scenario NAME of tests/scenarios in FOLDER/NAME with analytics ready from the start and a
# quit at its end (which delivers its events), for the menus' events: daily bonus, purchases, ads.
play_scenario() {  # play_scenario FOLDER NAME
  mkdir -p "$1/$2"
  (echo "analytics ready"; grep -v '^analytics ready' "$src/tests/scenarios/$2.txt"; echo quit) >"$1/$2/script.txt"
  "$game" --headless --seed 1 --server "$content" --prefs "$1/$2/prefs.sqlite" --events "$1/$2/events.ndjson" \
    --script "$1/$2/script.txt" >/dev/null 2>"$1/$2/stderr.txt" ||
    { say "scenario $2 failed: $(tail -n 3 "$1/$2/stderr.txt")"; failures=$((failures + 1)); }
}

case "$mode" in
end-to-end)
  mkdir -p "$dir/game"
  play "$dir/game"
  for scenario in daily_bonus menu_purchase ads_menu_coins; do play_scenario "$dir/game" "$scenario"; done
  cat "$dir"/game/events.ndjson "$dir"/game/*/events.ndjson >"$dir/games.ndjson"
  "$load" --collect "$collect" --corpus "$dir/games.ndjson" --devices 10 --batches 5 --events 20 \
    --spread-addresses --prefix e2e --ids "$dir/load-ids.txt" >"$dir/load.txt" || say "load: $(cat "$dir/load.txt")"
  (ids_of_events "$dir/games.ndjson"; cat "$dir/load-ids.txt") | sort >"$dir/sent-ids.txt"
  check "events the games accepted" "$(($(wc -l <"$dir/game/events.ndjson") > 0))" 1
  check "ids sent by the games and 10 devices" "$(wc -l <"$dir/sent-ids.txt")" "$(($(wc -l <"$dir/games.ndjson") + 1000))"
  admin 1 "SELECT id FROM hr.events_all FINAL ORDER BY id" | LC_ALL=C sort >"$dir/stored-ids.txt"
  LC_ALL=C sort -o "$dir/sent-ids.txt" "$dir/sent-ids.txt"
  check "stored ids = sent ids" "$(cmp -s "$dir/sent-ids.txt" "$dir/stored-ids.txt" && echo same)" same
  check "events_all count" "$(total)" "$(wc -l <"$dir/sent-ids.txt")"
  one=$(admin 1 "SELECT count() FROM hr.events FINAL") two=$(admin 2 "SELECT count() FROM hr.events FINAL")
  check "both shards hold events" "$((one > 0 && two > 0))" 1
  check "shard 1 + shard 2" "$((one + two))" "$(total)"
  check "a row as the game sent it" \
    "$(admin 1 "SELECT name, game_time > 0, launch FROM hr.events_all FINAL WHERE id = '$(ids_of_events "$dir/game/events.ndjson" | tail -n 1)' FORMAT TSV")" \
    "$(tail -n 1 "$dir/game/events.ndjson" | sed -n 's/.*"name":"\([^"]*\)".*/\1/p')	1	$(ids_of_events "$dir/game/events.ndjson" | tail -n 1 | sed 's/-[0-9]*$//')"

  # Content a CDN can cache: validators, max-age by kind, 304 for a copy still current (also
  # with the game's ?random= parameter, which nginx ignores).
  picture=$(cd "$src/assets/server" && ls CrossPromotion/Icons/* | head -n 1)
  for doc in "OrinAnalytics/com.orin.herorescue.json|public, max-age=60" "CrossPromotion/MoreApps.json|public, max-age=60" \
    "$picture|public, max-age=604800"; do
    path=${doc%%|*}
    curl -s -D "$dir/head.txt" -o /dev/null "$content$path?random=12.5"
    etag=$(sed -n 's/^ETag: *//Ip' "$dir/head.txt" | tr -d '\r')
    check "Cache-Control of $path" "$(sed -n 's/^Cache-Control: *//Ip' "$dir/head.txt" | tr -d '\r')" "${doc#*|}"
    check "$path has an ETag and a Last-Modified" "$([ -n "$etag" ] && grep -qi '^Last-Modified:' "$dir/head.txt" && echo yes)" yes
    check "If-None-Match on $path" "$(curl -s -o /dev/null -w '%{http_code}' -H "If-None-Match: $etag" "$content$path?random=80.25")" 304
    check "If-Modified-Since on $path" "$(curl -s -o /dev/null -w '%{http_code}' \
      -H "If-Modified-Since: $(sed -n 's/^Last-Modified: *//Ip' "$dir/head.txt" | tr -d '\r')" "$content$path")" 304
  done

  # The read-only location: reads, and nothing else, whatever the request says.
  before=$(total)
  ro() { curl -s -o "$dir/ro.txt" -w '%{http_code}' -G "$readonly_ch" --data-urlencode "query=$1" "${@:2}"; }
  check "read-only SELECT" "$(ro "SELECT count() FROM hr.events_all FINAL")/$(cat "$dir/ro.txt")" "200/$before"
  for sql in "INSERT INTO hr.events (id, name) VALUES ('ro-1', 'x')" "ALTER TABLE hr.events DELETE WHERE 1" \
    "DROP TABLE hr.events_all" "CREATE TABLE hr.x (a UInt8) ENGINE = Memory" "SET readonly = 0" \
    "SELECT 1 SETTINGS readonly = 0" "SELECT * FROM url('$content', CSV, 'a String')"; do
    code=$(ro "$sql")
    check "read-only location refuses: $sql" "$([ "$code" != 200 ] && echo refused)" refused
  done
  code=$(ro "DROP TABLE hr.events_all" --data-urlencode "user=default" --data-urlencode "password=$admin_password" --data-urlencode "readonly=0")
  check "read-only location ignores user, password and settings in the query string" "$([ "$code" != 200 ] && echo refused)" refused
  check "a POST to the read-only location" "$(curl -s -o /dev/null -w '%{http_code}' "$readonly_ch" --data-binary "DROP TABLE hr.events_all")" 405
  # The collector runs its own fixed INSERT: a query in its query string goes nowhere.
  batch=$(head -n 1 "$dir/game/events.ndjson" | sed 's/^/{"id":"qs-1","event":/; s/$/}/')
  check "collector with a query in its query string" \
    "$(curl -s -o /dev/null -w '%{http_code}' "$collect?query=DROP%20TABLE%20hr.events_all&user=default&password=$admin_password" --data-binary "$batch")" 200
  check "after the hostile requests" "$(total)" "$((before + 1))"

  # The dashboard in a real browser: its tables hold ClickHouse's numbers.
  chromium=$(command -v chromium)
  "$chromium" --headless --no-sandbox --disable-gpu --virtual-time-budget=20000 --user-data-dir="$dir/chromium" \
    --dump-dom "$dashboard" >"$dir/dom.html" 2>"$dir/chromium.err"
  check "dashboard state" "$(grep -o 'data-state="[a-z]*"' "$dir/dom.html" | head -n 1)" 'data-state="ready"'
  # One panel's table from the DOM as tab-separated rows (the header row dropped).
  dom_table() {
    grep -o "<table data-panel=\"$1\">.*" "$dir/dom.html" | sed 's|</table>.*||; s|<tr>|\n|g' | tail -n +3 |
      sed 's|</td><td>|\t|g; s|<[^>]*>||g'
  }
  panels=0
  while IFS='|' read -r key sql; do
    panels=$((panels + 1))
    expected=$(admin 1 "$sql FORMAT TSV")
    [ "$key" = totals ] && expected=$(admin 1 "$sql FORMAT TSV" | cut -f1,2)
    actual=$(dom_table "$key")
    [ "$key" = totals ] && actual=$(echo "$actual" | cut -f1,2)
    check "dashboard panel $key" "$actual" "$expected"
    [ -n "$expected" ] || { say "FAILED: panel $key: ClickHouse has no rows"; failures=$((failures + 1)); }
  done < <(awk '/^-- panel: /{key=$3; sql=""; next} /^;$/{if (key != "") {gsub(/\n/, " ", sql); print key "|" sql}; key=""; next}
              key != "" && !/^--/{sql = sql $0 "\n"}' "$src/deploy/dashboard/queries.sql")
  check "panels read from queries.sql" "$((panels >= 6))" 1
  check "dashboard panel shards" "$(dom_table shards)" "1	$(admin 1 "SELECT count() FROM hr.events FINAL")
2	$(admin 2 "SELECT count() FROM hr.events FINAL")"
  # The terminal's table of the same numbers.
  "$src/tools/analytics-report" "$readonly_ch" >"$dir/report.txt" 2>&1
  check "analytics-report" "$?" 0
  check "analytics-report's event count" "$(sed -n '2,4p' "$dir/report.txt" | grep -o "│ *$(total) │" | tr -d '│ ')" "$(total)"
  if [ -n "$screenshot" ]; then
    mkdir -p "$(dirname "$screenshot")"
    "$chromium" --headless --no-sandbox --disable-gpu --hide-scrollbars --virtual-time-budget=20000 --user-data-dir="$dir/chromium" \
      --window-size=1400,2000 --screenshot="$screenshot" "$dashboard" 2>>"$dir/chromium.err"
    check "screenshot written" "$([ -s "$screenshot" ] && echo yes)" yes
  fi
  ;;

dedupe)
  mkdir -p "$dir/game"
  play "$dir/game"
  delivered "$dir/game" "$(wc -l <"$dir/game/events.ndjson")" || failures=$((failures + 1))
  for round in first again; do
    "$load" --collect "$collect" --corpus "$dir/game/events.ndjson" --devices 3 --batches 4 --events 25 --prefix dd \
      --ids "$dir/ids-$round.txt" >"$dir/load-$round.txt" || say "load: $(cat "$dir/load-$round.txt")"
  done
  check "the same ids both times" "$(cmp -s "$dir/ids-first.txt" "$dir/ids-again.txt" && echo same)" same
  game=$(wc -l <"$dir/game/events.ndjson")
  check "events_all FINAL counts a repeat once" "$(total)" $((game + 300))
  check "distinct ids" "$(admin 1 "SELECT uniqExact(id) FROM hr.events_all")" $((game + 300))
  check "every repeat was stored before the merge" "$(($(admin 1 "SELECT count() FROM hr.events_all") >= game + 300))" 1
  # OPTIMIZE does nothing while a background merge holds the parts: ask again until it merged
  # (for up to 60 s, however slowly a loaded machine merges).
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    admin 1 "OPTIMIZE TABLE hr.events FINAL" && admin 2 "OPTIMIZE TABLE hr.events FINAL"
    [ "$(admin 1 "SELECT count() FROM hr.events_all")" = $((game + 300)) ] && break
    sleep 0.2
  done
  check "after the merge, one row per id" "$(admin 1 "SELECT count() FROM hr.events_all")" $((game + 300))
  ;;

kill)
  shard2_pid=$(cat "$dir/stack/pids/ch2.pid")
  kill -KILL "$shard2_pid"
  while kill -0 "$shard2_pid" 2>/dev/null; do sleep 0.05; done
  # A game whose batches cannot all be stored: it keeps them in its queue.
  mkdir -p "$dir/game"
  play "$dir/game"
  accepted=$(wc -l <"$dir/game/events.ndjson")
  check "no 2xx while a shard is down" "$(collect_statuses | grep -c ' 200 ')" 0
  check "the game's answers while a shard is down" "$(collect_statuses | grep -o ' 503 ')" " 503 "
  check "not all stored while a shard is down" "$(($(admin 1 "SELECT count() FROM hr.events FINAL") < accepted))" 1
  "$dir/stack/ch2/start" && wait_shard 2 || exit 1
  # Its next launch sends what the first left; the count is exact.
  play "$dir/game" 2
  check "the game's events after the restart" "$(total)" "$(wc -l <"$dir/game/events.ndjson")"
  # Devices sending while shard 2 is killed and started again in the middle of their run.
  before=$(total)
  "$load" --collect "$collect" --corpus "$dir/game/events.ndjson" --devices 10 --batches 30 --events 10 --rate 100 \
    --seconds 40 --spread-addresses --prefix kill --ids "$dir/load-ids.txt" >"$dir/load.txt" &
  load_pid=$!
  sleep 1
  kill -KILL "$(cat "$dir/stack/pids/ch2.pid")"
  sleep 1
  "$dir/stack/ch2/start" && wait_shard 2 || exit 1
  wait "$load_pid"
  check "every device delivered every batch" "$?" 0
  check "failed answers during the kill" "$(($(sed -n 's/^failures //p' "$dir/load.txt") > 0))" 1
  check "the count after the kill and restart" "$(total)" "$((before + 3000))"
  admin 1 "SELECT id FROM hr.events_all FINAL WHERE id LIKE 'kill%' ORDER BY id" >"$dir/stored-ids.txt"
  LC_ALL=C sort "$dir/load-ids.txt" >"$dir/sent-ids.txt"
  LC_ALL=C sort -o "$dir/stored-ids.txt" "$dir/stored-ids.txt"
  check "stored ids = sent ids" "$(cmp -s "$dir/sent-ids.txt" "$dir/stored-ids.txt" && echo same)" same
  ;;

body-limit)
  "$src/deploy/run-local" --stop "$dir/stack" >/dev/null
  rm -rf "$dir/stack"
  HR_LOCAL_COLLECT_MAX_BODY=2k HR_BUILD_DIR=$build "$src/deploy/run-local" "$dir/stack" >"$dir/urls" || { say "run-local failed"; exit 1; }
  content=$(url content) collect=$(url collect)
  ports=($(cat "$dir/stack/clickhouse-ports"))
  line='{"id":"big-N","event":{"id":"big-N","name":"Level_1_Play","realTime":1,"gameTime":1}}'
  for n in $(seq 40); do echo "${line//N/$n}"; done >"$dir/big.ndjson"
  check "a body over the limit" "$(curl -s -o /dev/null -w '%{http_code}' "$collect" --data-binary @"$dir/big.ndjson")" 413
  check "nothing stored of it" "$(total)" 0
  check "a body under the limit" "$(head -n 5 "$dir/big.ndjson" | curl -s -o /dev/null -w '%{http_code}' "$collect" --data-binary @-)" 200
  # A first launch while both shards are down keeps all its events; its next launch sends them
  # as one batch, over the limit: refused with 413, kept, and delivered in halves.
  for n in 1 2; do
    pid=$(cat "$dir/stack/pids/ch$n.pid")
    kill -KILL "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  done
  mkdir -p "$dir/game"
  play "$dir/game"
  first=$(ids_of_events "$dir/game/events.ndjson" | head -n 1 | sed 's/-[0-9]*$//')
  accepted=$(wc -l <"$dir/game/events.ndjson")
  check "a backlog over the limit (events of the first launch)" "$((accepted * 100 > 2048))" 1
  for n in 1 2; do "$dir/stack/ch$n/start" && wait_shard "$n" || exit 1; done
  stored() { admin 1 "SELECT count() FROM hr.events_all FINAL WHERE launch = '$first'"; }
  check "none of the first launch stored" "$(stored)" 0
  # The next launch, in real time: it sends the batch again, gets 413, halves it and delivers
  # every event of the first launch in smaller batches.
  "$game" --headless --server "$content" --prefs "$dir/game/prefs.sqlite" --events "$dir/game/events.ndjson" \
    --log "$dir/game/log2.txt" >/dev/null 2>&1 &
  game_pid=$!
  # Each slice that gets through is followed by a full-size batch again (refused, halved, after
  # the back-off), so a backlog several times the limit takes a while: up to a minute.
  for _ in $(seq 600); do [ "$(stored)" = "$accepted" ] && break; sleep 0.1; done
  kill -TERM "$game_pid"
  wait "$game_pid"
  check "every event of the first launch, in smaller batches" "$(stored)" "$accepted"
  check "the game's batch over the limit got 413" "$(($(collect_statuses | grep -o '[0-9]* 413' | cut -d' ' -f1) > 1))" 1
  ;;
*)
  say "unknown mode"
  exit 2
  ;;
esac

[ $failures -eq 0 ] || { say "$failures checks failed (nginx log: $(collect_statuses))"; exit 1; }
exit 0
