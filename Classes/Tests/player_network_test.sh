#!/bin/sh
# Two real players on loopback: one started as a legacy-network server by the
# engine option -netserver, one connecting to it with -netconnect. The client
# hears the accepted connection and its player index; the server logs the new
# connection, the player and its leaving when the client quits.
#   player_network_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
fail=0
# The server's port is one the system picks (-netserver 0), read from its start line.
timeout 280 "$player" -bundle "$work/bundle" -frames 3000 -netserver 0 > "$work/server.out" 2>&1 &
server=$!
trap 'kill $server 2> /dev/null' EXIT
i=0
while ! grep -q "Server started on port [1-9]" "$work/server.out" 2> /dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
port=$(grep -o "Server started on port [1-9][0-9]*" "$work/server.out" | head -n 1 | sed 's/.* //')
[ -n "$port" ] || { cat "$work/server.out"; echo "the server did not start"; exit 1; }
timeout 280 "$player" -bundle "$work/bundle" -frames 240 -netconnect "127.0.0.1:$port" > "$work/client.out" 2>&1
status=$?
# The server notices the client's leaving (its disconnection notice) within a few frames.
i=0
while ! grep -q "Player 1 disconnected" "$work/server.out" && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
kill $server 2> /dev/null
wait $server 2> /dev/null
echo "--- client"; cat "$work/client.out"
echo "--- server"; cat "$work/server.out"
[ "$status" -eq 0 ] || { echo "client exit status $status"; fail=1; }
for line in "Connecting to 127.0.0.1:$port" "Connected to 127.0.0.1:$port; asking to join" "Connected to server 127.0.0.1:$port as player 1"; do
  grep -qF -- "$line" "$work/client.out" || { echo "the client did not log: $line"; fail=1; }
done
for line in "New connection established (127.0.0.1:" "Player 1 connected from 127.0.0.1:" "Player 1 disconnected"; do
  grep -qF -- "$line" "$work/server.out" || { echo "the server did not log: $line"; fail=1; }
done
# A bad value is refused with the option's own message, and nothing is started.
timeout 100 "$player" -bundle "$work/bundle" -frames 5 -netconnect "not-an-address" > "$work/bad.out" 2>&1
grep -qF -- "-netconnect takes an IPv4 address and a port, as 127.0.0.1:5000" "$work/bad.out" || { echo "no refusal of a bad -netconnect"; fail=1; }
grep -qF -- "Connecting to" "$work/bad.out" && { echo "a bad -netconnect still connected"; fail=1; }
exit $fail
