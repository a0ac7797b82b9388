#!/usr/bin/env bash
# Load figures of the analytics path: many devices sending the game's batches to nginx → two
# ClickHouse shards (deploy/run-local), beside the stand-in server's collector, in one run.
#   bench/analytics_load.sh [BUILD_DIR]        (after scripts/build; default build/)
# The devices are herorescue-analytics-load threads replaying the events real game runs accepted
# (an --autoplay campaign and three menu scenarios), with fresh ids, 20 events a batch, each
# device from its own 127.0.0.x address. The collector's rate limit per address is raised for
# the run (HR_LOCAL_COLLECT_RATE) so that it measures the machine, not the limit.
# Prints, per target and step: batches/s and events/s delivered, p50/p99/max answer time, the
# failed answers, and whether the stored count equals the events delivered (ClickHouse: new rows
# in events_all FINAL; stand-in: new lines in its --collect file). Then a run at a fixed rate
# with ClickHouse shard 2 killed a third of the way in and started again: the count after it.
# Takes about a minute; everything listens on 127.0.0.1 and is stopped at the end.
set -u
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
game=$build/apps/herorescue/herorescue load=$build/tools/herorescue-analytics-load server=$build/apps/server/herorescue-server
for b in "$game" "$load" "$server"; do [ -x "$b" ] || { echo "analytics_load: $b is missing (run scripts/build)" >&2; exit 2; }; done

tmp=$(mktemp -d /tmp/hr-analytics-load-XXXXXX)
server_pid=
cleanup() {
  deploy/run-local --stop "$tmp/stack" >/dev/null 2>&1
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

HR_LOCAL_COLLECT_RATE=1000000r/s HR_LOCAL_COLLECT_BURST=100000 HR_BUILD_DIR=$build deploy/run-local "$tmp/stack" >"$tmp/urls" || exit 1
url() { awk -v k="$1" '$1 == k {print $2}' "$tmp/urls"; }
content=$(url content) collect=$(url collect)
ports=($(cat "$tmp/stack/clickhouse-ports"))
admin_password=$(sed -n 's/^ADMIN_PASSWORD=//p' deploy/run-local.settings)
total() { curl -sS -u "default:$admin_password" "http://127.0.0.1:${ports[0]}/" --data-binary "SELECT count() FROM hr.events_all FINAL"; }

# The corpus: what real game runs accepted.
mkdir -p "$tmp/games/campaign"
"$game" --headless --autoplay --seed 1 --server "$content" --prefs "$tmp/games/campaign/prefs.sqlite" \
  --events "$tmp/games/campaign/events.ndjson" >/dev/null 2>&1
for s in daily_bonus menu_purchase ads_menu_coins; do
  mkdir -p "$tmp/games/$s"
  (echo "analytics ready"; cat "tests/scenarios/$s.txt"; echo quit) >"$tmp/games/$s/script.txt"
  "$game" --headless --seed 1 --server "$content" --prefs "$tmp/games/$s/prefs.sqlite" --events "$tmp/games/$s/events.ndjson" \
    --script "$tmp/games/$s/script.txt" >/dev/null 2>&1
done
cat "$tmp"/games/*/events.ndjson >"$tmp/corpus.ndjson"
echo "corpus: $(wc -l <"$tmp/corpus.ndjson") events from 4 game runs; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# The stand-in's collector.
mkfifo "$tmp/listen"
"$server" --root assets/server --port 0 --collect "$tmp/standin.ndjson" >"$tmp/listen" 2>/dev/null &
server_pid=$!
read -r line <"$tmp/listen"
standin="${line#listening on }OrinAnalytics/collect"
touch "$tmp/standin.ndjson"

field() { sed -n "s/^$1 //p" "$2"; }
printf '%-10s %-26s %9s %9s %8s %8s %8s %9s %s\n' target step batches/s events/s p50_ms p99_ms max_ms failures stored=delivered
step() {  # step TARGET LABEL LOAD_ARGS…
  local target=$1 label=$2 url before after
  shift 2
  if [ "$target" = nginx+CH ]; then url=$collect before=$(total); else url=$standin before=$(wc -l <"$tmp/standin.ndjson"); fi
  "$load" --collect "$url" --corpus "$tmp/corpus.ndjson" --events 20 --spread-addresses --prefix "$target-$label-" "$@" >"$tmp/out.txt"
  if [ "$target" = nginx+CH ]; then after=$(total); else after=$(wc -l <"$tmp/standin.ndjson"); fi
  local delivered
  delivered=$(field events_delivered "$tmp/out.txt")
  printf '%-10s %-26s %9s %9s %8s %8s %8s %9s %s\n' "$target" "$label" "$(field batches_per_s "$tmp/out.txt")" \
    "$(field events_per_s "$tmp/out.txt")" "$(field p50_ms "$tmp/out.txt")" "$(field p99_ms "$tmp/out.txt")" \
    "$(field max_ms "$tmp/out.txt")" "$(field failures "$tmp/out.txt")" \
    "$((after - before))=$delivered $([ $((after - before)) = "$delivered" ] && echo exact || echo MISMATCH)"
}
for target in nginx+CH stand-in; do
  step "$target" "1 device" --devices 1 --batches 300
  step "$target" "10 devices" --devices 10 --batches 100
  step "$target" "100 devices" --devices 100 --batches 30
  for rate in 500 1000 2000 4000; do
    step "$target" "200 devices at $rate/s" --devices 200 --batches $((rate * 5 / 200)) --rate "$rate" --seconds 30
  done
done

# Shard 2 killed a third of the way into a 6-second run at 300 batches/s, started again 2 s later.
before=$(total)
"$load" --collect "$collect" --corpus "$tmp/corpus.ndjson" --events 20 --spread-addresses --prefix kill- \
  --devices 100 --batches 18 --rate 300 --seconds 60 >"$tmp/kill.txt" &
load_pid=$!
sleep 2
kill -KILL "$(cat "$tmp/stack/pids/ch2.pid")"
sleep 2
"$tmp/stack/ch2/start"
wait "$load_pid"
echo "shard 2 killed at 2 s and restarted at 4 s, 100 devices, 300 batches/s: delivered $(field events_delivered "$tmp/kill.txt")" \
  "events, failed answers $(field failures "$tmp/kill.txt") (statuses $(field statuses "$tmp/kill.txt")), undelivered batches" \
  "$(field batches_undelivered "$tmp/kill.txt"), p99 $(field p99_ms "$tmp/kill.txt") ms; rows added $(($(total) - before))"
