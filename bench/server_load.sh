#!/usr/bin/env bash
# Load and hostile-client figures for the stand-in server, beside nginx serving the same folder.
#   bench/server_load.sh [SERVER_BINARY] [CONTENT_DIR]
# Defaults: build/apps/server/herorescue-server and assets/server. Needs wrk; nginx is optional
# (its column is left out without it). Every connection goes to 127.0.0.1 only; nginx runs in the
# foreground from a temporary prefix on a free port and is stopped at the end.
#
# Prints, for each of a small JSON file and a picture at 32, 128 and 512 connections: wrk -t4
# -d3s latencies (p50, p99) and requests/s for both servers and the p99 ratio (goal <= 3x);
# then, with 100 clients trickling a request head a byte a second, the slowest of 10 normal
# requests (goal < 1 s); with 600 clients trickling a collector batch a byte every 2 s, the
# slowest of 10 normal batches and of 10 normal requests (goal < 1 s); the time from SIGTERM to
# exit with those clients connected; and the server's peak resident memory while 20 clients
# fetch a 100 MB file at once. CONNECTIONS="32 128 512" (the default) sets the wrk rows.
set -euo pipefail
cd "$(dirname "$0")/.."

server_bin=${1:-build/apps/server/herorescue-server}
content=$(realpath "${2:-assets/server}")
[ -x "$server_bin" ] || { echo "server_load: no server binary at $server_bin (run scripts/build)" >&2; exit 2; }
command -v wrk >/dev/null || { echo "server_load: wrk is not installed" >&2; exit 2; }
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx_bin" ] || nginx_bin=

tmp=$(mktemp -d /tmp/hr-server-load-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Starts the stand-in server on a free port; sets server_pid and server_port.
start_server() {
  local root=$1 fifo="$tmp/listen.$RANDOM"
  mkfifo "$fifo"
  "$server_bin" --root "$root" --port 0 >"$fifo" 2>/dev/null &
  server_pid=$!
  pids+=("$server_pid")
  local line
  read -r line <"$fifo"
  rm -f "$fifo"
  server_port=${line##*:}
  server_port=${server_port%/}
}

free_port() {
  local port
  for port in $(shuf -i 20000-60000 -n 50); do
    if ! ss -ltnH "sport = :$port" 2>/dev/null | grep -q .; then echo "$port"; return; fi
  done
  echo 0
}

start_nginx() {
  nginx_port=$(free_port)
  mkdir -p "$tmp/nginx/logs"
  cat >"$tmp/nginx/nginx.conf" <<EOF
daemon off;
worker_processes auto;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/logs/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $tmp/nginx/body;
  proxy_temp_path $tmp/nginx/proxy;
  fastcgi_temp_path $tmp/nginx/fastcgi;
  uwsgi_temp_path $tmp/nginx/uwsgi;
  scgi_temp_path $tmp/nginx/scgi;
  sendfile on;
  server {
    listen 127.0.0.1:$nginx_port;
    root $content;
    location / { try_files \$uri =404; }
  }
}
EOF
  "$nginx_bin" -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" -e "$tmp/nginx/logs/error.log" &
  nginx_pid=$!
  pids+=("$nginx_pid")
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && return 0
    sleep 0.05
  done
  echo "server_load: nginx did not start (see its log below)" >&2
  cat "$tmp/nginx/logs/error.log" >&2
  nginx_bin=
}

# wrk's latency line "  99%  1.23ms" in microseconds.
to_us() {
  awk -v v="$1" 'BEGIN {
    n = v + 0; u = v; sub(/^[0-9.]+/, "", u)
    if (u == "us") f = 1; else if (u == "ms") f = 1000; else if (u == "s") f = 1000000; else if (u == "m") f = 60000000; else f = 1
    printf "%.0f", n * f }'
}

# Runs wrk against a URL with N connections; prints "p50_us p99_us requests_per_s errors".
load() {
  local out
  out=$(wrk -t4 -c"$2" -d3s --latency "$1")
  local p50 p99 rps errors
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  rps=$(awk '$1 == "Requests/sec:" {print $2}' <<<"$out")
  errors=$(awk '/Socket errors|Non-2xx/ {print}' <<<"$out" | tr '\n' ' ')
  echo "$(to_us "$p50") $(to_us "$p99") ${rps%.*} ${errors:-none}"
}

start_server "$content"
[ -n "$nginx_bin" ] && start_nginx

echo "backlog (ss Send-Q of the listening socket): $(ss -ltnH "sport = :$server_port" | awk '{print $3}') (system maximum $(cat /proc/sys/net/core/somaxconn))"
echo
printf '%-48s %10s %10s %10s   %s\n' "wrk -t4 -d3s" "p50 (us)" "p99 (us)" "req/s" "errors"
for connections in ${CONNECTIONS:-32 128 512}; do
  for file in OrinAnalytics/com.orin.herorescue.json CrossPromotion/Interstitials/com.orin.citytaxi.jpg; do
    read -r s50 s99 srps serr <<<"$(load "http://127.0.0.1:$server_port/$file" "$connections")"
    printf '%-48s %10s %10s %10s   %s\n' "-c$connections stand-in  $(basename "$file")" "$s50" "$s99" "$srps" "$serr"
    if [ -n "$nginx_bin" ]; then
      read -r n50 n99 nrps nerr <<<"$(load "http://127.0.0.1:$nginx_port/$file" "$connections")"
      printf '%-48s %10s %10s %10s   %s\n' "-c$connections nginx     $(basename "$file")" "$n50" "$n99" "$nrps" "$nerr"
      awk -v s="$s99" -v n="$n99" 'BEGIN { printf "%-48s %10s %9.2fx   (goal <= 3x)\n", "  p99 ratio", "", s / (n > 0 ? n : 1) }'
    fi
  done
done

# 100 clients that send a request head a byte a second (each reconnects when cut off).
trickle() {
  local port=$1 until=$2
  while [ "$(date +%s)" -lt "$until" ]; do
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 0
    for c in G E T ' ' / a b c d e f g h i j; do
      printf '%s' "$c" >&3 2>/dev/null || break
      sleep 1
    done
    exec 3>&- 3<&-
  done
}
trickle_pids=()
until=$(( $(date +%s) + 20 ))
for _ in $(seq 100); do
  trickle "$server_port" "$until" 2>/dev/null &
  trickle_pids+=("$!")
done
sleep 1
connected=$(ss -tnH state established "dport = :$server_port" | wc -l)
slowest=0
for _ in $(seq 10); do
  t=$(curl -s -o /dev/null -m 10 -w '%{time_total}' "http://127.0.0.1:$server_port/OrinAnalytics/com.orin.herorescue.json" || echo 10)
  slowest=$(awk -v a="$slowest" -v b="$t" 'BEGIN { print (b > a) ? b : a }')
done
echo
echo "with 100 trickling clients ($connected connected): slowest of 10 normal requests ${slowest} s (goal < 1 s)"
for pid in "${trickle_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
wait "${trickle_pids[@]}" 2>/dev/null || true

# 600 clients that announce a collector batch of 100 bytes and send it a byte every 2 s (each
# reconnects as soon as the server answers or closes).
trickle_body() {
  local port=$1 until=$2 line rc
  while [ "$(date +%s)" -lt "$until" ]; do
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 0
    printf 'POST /OrinAnalytics/collect HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n' >&3 2>/dev/null || true
    for _ in $(seq 100); do
      printf ' ' >&3 2>/dev/null || break
      # Waits the 2 s, unless the server answers or closes first (read succeeds or hits the end).
      rc=0
      read -r -t 2 -u 3 line 2>/dev/null || rc=$?
      [ "$rc" -gt 128 ] || break
      [ "$(date +%s)" -lt "$until" ] || break
    done
    exec 3>&- 3<&-
  done
}
trickle_pids=()
until=$(( $(date +%s) + 25 ))
for _ in $(seq 600); do
  trickle_body "$server_port" "$until" 2>/dev/null &
  trickle_pids+=("$!")
done
sleep 4
connected=$(ss -tnH state established "dport = :$server_port" | wc -l)
slowest_post=0
slowest_get=0
for i in $(seq 10); do
  t=$(curl -s -o /dev/null -m 10 -w '%{time_total}' -H 'Content-Type: application/x-ndjson' \
        --data-binary "{\"id\":\"bench-$i\"}" "http://127.0.0.1:$server_port/OrinAnalytics/collect" || echo 10)
  slowest_post=$(awk -v a="$slowest_post" -v b="$t" 'BEGIN { print (b > a) ? b : a }')
  t=$(curl -s -o /dev/null -m 10 -w '%{time_total}' "http://127.0.0.1:$server_port/OrinAnalytics/com.orin.herorescue.json" || echo 10)
  slowest_get=$(awk -v a="$slowest_get" -v b="$t" 'BEGIN { print (b > a) ? b : a }')
  sleep 0.5
done
echo "with 600 clients trickling collector batches ($connected connected): slowest of 10 normal batches ${slowest_post} s, of 10 normal requests ${slowest_get} s (goal < 1 s)"

start=$(date +%s.%N)
kill -TERM "$server_pid"
wait "$server_pid" 2>/dev/null || true
stop=$(date +%s.%N)
echo "SIGTERM to exit with those clients connected: $(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", b - a }') s (goal < 1 s)"
for pid in "${trickle_pids[@]}"; do kill "$pid" 2>/dev/null || true; done

# Peak memory while 20 clients fetch a 100 MB file at once.
mkdir -p "$tmp/big"
head -c $((100 * 1024 * 1024)) /dev/urandom >"$tmp/big/big.bin"
start_server "$tmp/big"
fetchers=()
for i in $(seq 20); do
  curl -s -o /dev/null -m 60 -w '%{size_download}\n' "http://127.0.0.1:$server_port/big.bin" >"$tmp/fetch.$i" &
  fetchers+=("$!")
done
wait "${fetchers[@]}" || true
complete=$(cat "$tmp"/fetch.* | awk -v want=$((100 * 1024 * 1024)) '$1 == want {n++} END {print n + 0}')
peak=$(awk '/VmHWM/ {print $2, $3}' "/proc/$server_pid/status")
echo
echo "20 parallel fetches of a 100 MB file ($complete complete): server peak resident memory $peak"
kill -TERM "$server_pid"
wait "$server_pid" 2>/dev/null || true
