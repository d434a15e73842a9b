#!/bin/sh
# The network sample (Assets/Scenes/NetworkSample.scene.json) through two real players
# on loopback: one started by -netserver, one by -netconnect. The server's
# Game.NetworkSample moves the white unit cube from (-2, 0, 0) to (1.5, 0.5, 0) over
# 1.5 s once the joined client has run five frames and said "Ready" (so a client stalled
# in its start-up does not miss the moves); the cube's NetworkView (reliable delta, observing
# its transform) sends the moves, and at the end the server calls "Arrived" on the
# other players (buffered; its last argument, the way from and to, an array of Vector3),
# after destroying the scene's second cube "Marker" (at
# (0, -2, 0), a view of its own) on every peer. The client logs every position that
# arrives, the marker's coming and going and the call's arguments, then quits a second
# later and writes its last frame. When the moves start the server network-instantiates
# the prefab NetworkCrate (a 0.6 cube with a view of its own) at (-2, 1.5, 0): the call is
# buffered, and the client clones it with the view ID the server gave it.
# Both are given the master server double (-masterserver): the server registers itself there
# before the client starts, and the client, once connected, asks for the sample's hosts and
# logs the server's row (its port, 1 of 33 players: the server alone when it registered).
# Both are given the double's connection tester: the server's port test answers 2 (reached),
# the client's NAT test 2 (no translation on loopback).
# With MODE "proxy" both are also given the double's proxy (-netproxy): the server asks it for a
# relay port (the sample logs the answer, -2), the client connects to the proxy instead and names
# the server, and every message between them crosses the proxy; the same checks hold, the client's
# server is the proxy's address, and the proxy logs the pair and the messages it passed each way.
# With MODE "nat" the server is given the double's NAT facilitator (-facilitator) and logs its GUID;
# the client is started by -natconnect GUID instead of -netconnect: the facilitator tells both where
# the other is, each side's probes open the path, and the client then joins as a direct one.
# With MODE "internal" the client is given two addresses (-netconnect SILENT,SERVER): a host's internal
# ones. It pings both and joins the one that answers; a second client given only the silent one gives
# up after 5 s ("OnFailedToConnect" -5: the sample logs it and quits).
# Checked: both logs (the server's frame count is the call's first argument on the
# client; the client saw the cube at three or more places on its way, x never going
# back, ending where the server stopped it), and the client's frame: the cube where the last synced
# position puts it, projected by hand through the scene's camera (at (0, 0, -10),
# looking along +z, vertical field of view 60 on the frame's rows), black around it,
# at its starting place and where the marker stood; the crate's clone, projected the same way.
#   player_network_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS MASTERSERVERDOUBLE [MODE]
set -u
player=$1 work=$2 databuild=$3 assets=$4 masterdouble=$5 mode=${6:-direct}
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed to check the frame"; exit 77; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/NetworkSample.scene
"$masterdouble" > "$work/master.out" 2>&1 &
master=$!
trap 'kill $master 2> /dev/null' EXIT
i=0
while ! grep -q "Master server double on 127.0.0.1:" "$work/master.out" 2> /dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
mport=$(sed -n 's/^Master server double on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/master.out")
tport=$(sed -n 's/^Connection tester double on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/master.out")
pport=$(sed -n 's/^Proxy double on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/master.out")
fport=$(sed -n 's/^Facilitator double on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/master.out")
[ -n "$mport" ] && [ -n "$tport" ] && [ -n "$pport" ] && [ -n "$fport" ] || { cat "$work/master.out"; echo "the master server double did not start"; exit 1; }
proxy_args=
serverat=
server_args=
if [ "$mode" = proxy ]; then
  proxy_args="-netproxy 127.0.0.1:$pport"
  serverat=$pport
elif [ "$mode" = nat ]; then
  server_args="-facilitator 127.0.0.1:$fport"
fi
# The server's port is one the system picks (-netserver 0), read from its start line.
# shellcheck disable=SC2086
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 100000 -netserver 0 -masterserver "127.0.0.1:$mport" \
  -connectiontester "127.0.0.1:$tport" $proxy_args $server_args > "$work/server.out" 2>&1 &
server=$!
trap 'kill $server $master 2> /dev/null' EXIT
i=0
while ! grep -q "NetworkSample: registered with the master server" "$work/server.out" 2> /dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
port=$(grep -o "Server started on port [1-9][0-9]*" "$work/server.out" | head -n 1 | sed 's/.* //')
[ -n "$port" ] || { cat "$work/server.out"; echo "the server did not start"; exit 1; }
serverat=${serverat:-$port}
grep -q "NetworkSample: registered with the master server" "$work/server.out" || { cat "$work/server.out" "$work/master.out"; echo "the server did not register"; exit 1; }
connect_args="-netconnect 127.0.0.1:$port"
if [ "$mode" = internal ]; then
  # A bound socket nobody reads: an internal address that never answers, kept until the case's shell ends.
  python3 -c 'import os, socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); sys.stdout.flush()
starter = os.getppid()
while os.getppid() == starter: time.sleep(0.2)' \
    > "$work/silent.port" &
  silent=$!
  trap 'kill $server $master $silent 2> /dev/null' EXIT
  i=0
  while [ ! -s "$work/silent.port" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  sport=$(cat "$work/silent.port")
  [ -n "$sport" ] || { echo "no silent socket"; exit 1; }
  connect_args="-netconnect 127.0.0.1:$sport,127.0.0.1:$port"
fi
if [ "$mode" = nat ]; then
  guid=$(sed -n "s/^Server GUID \([0-9a-f]\{16\}\), reachable through the NAT facilitator at 127\.0\.0\.1:$fport\$/\1/p" "$work/server.out")
  [ -n "$guid" ] || { cat "$work/server.out"; echo "the server did not give its GUID"; exit 1; }
  connect_args="-facilitator 127.0.0.1:$fport -natconnect $guid"
fi
# shellcheck disable=SC2086
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 100000 $connect_args -masterserver "127.0.0.1:$mport" \
  -connectiontester "127.0.0.1:$tport" $proxy_args \
  -screenshot "$work/client.png" > "$work/client.out" 2>&1
status=$?
i=0
while ! grep -q "Player 1 disconnected" "$work/server.out" && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
kill $server $master 2> /dev/null
wait $server 2> /dev/null
wait $master 2> /dev/null
echo "--- client"; cat "$work/client.out"
echo "--- server"; cat "$work/server.out"
echo "--- master server double"; cat "$work/master.out"
fail=0
[ "$status" -eq 0 ] || { echo "client exit status $status"; fail=1; }
for line in "Player 1 connected from 127.0.0.1:" "NetworkSample: player 1 connected" "NetworkSample: a player joined; the cube starts moving" \
  "NetworkSample: the cube is at (1.5, 0.5, 0.0) and stops after " "NetworkSample: the marker is destroyed on every peer: yes" \
  "Added RPC 'Arrived' to buffer." "Player 1 disconnected" "NetworkSample: the crate is network-instantiated: yes" \
  "Added RPC '__RPCNetworkInstantiate' to buffer." "Connected to master server at 127.0.0.1:$mport" \
  "NetworkSample: registering with the master server" "Received identifier 1 from master server" \
  "Connection Tester requesting test on external IP and port $port" "NetworkSample: the port test answers 2"; do
  grep -qF -- "$line" "$work/server.out" || { echo "the server did not log: $line"; fail=1; }
done
for line in "Connected to server 127.0.0.1:$serverat as player 1" "NetworkSample: connected to the server" "NetworkSample: quitting" \
  "NetworkSample: the crate is here at (-2.0, 1.5, 0.0)" "Connected to master server at 127.0.0.1:$mport" \
  "Incoming host list query response from master server." "Starting NAT connection test." "NetworkSample: the NAT test answers 2"; do
  grep -qF -- "$line" "$work/client.out" || { echo "the client did not log: $line"; fail=1; }
done
for bad in "not found during lookup" "was refused" "was dropped" "was ignored" "didn't match" "Network.Destroy" "Network.Instantiate"; do
  grep -qF -- "$bad" "$work/client.out" "$work/server.out" && { echo "a peer logged: $bad"; fail=1; }
done
# The master server kept the server's one row and answered one query with it.
for line in "Master server double: update of \"OrvanNetworkSample\" from 127.0.0.1:$port (1 hosts)" \
  "Master server double: query of \"OrvanNetworkSample\" from 127.0.0.1:"; do
  [ "$(grep -cF -- "$line" "$work/master.out")" -eq 1 ] || { echo "the master server double should log once: $line"; fail=1; }
done
[ "$(grep -c "^Master server double: " "$work/master.out")" -eq 2 ] || { echo "the master server double should take two requests"; fail=1; }
if [ "$mode" = proxy ]; then
  for line in "Sending init req. to proxy server at 127.0.0.1:$pport" "NetworkSample: the proxy answered -2, relaying for us at 127.0.0.1" \
    "Registering new proxied client 127.0.0.1:"; do
    grep -qF -- "$line" "$work/server.out" || { echo "the server did not log: $line"; fail=1; }
  done
  for line in "Sent connect request to proxy at 127.0.0.1:$pport" "Sending init req. to 127.0.0.1:$port, relayed through proxy" \
    "NetworkSample: connected to the server through the proxy"; do
    grep -qF -- "$line" "$work/client.out" || { echo "the client did not log: $line"; fail=1; }
  done
  # The proxy took the server, then the client naming it, refused nothing, and passed messages both ways.
  pairs=$(sed -n 's/^Proxy double: 1 servers, 1 clients, 127\.0\.0\.1:[0-9]* to \(127\.0\.0\.1:[0-9]*\);.* 0 refused$/\1/p' "$work/master.out")
  [ "$pairs" = "127.0.0.1:$port" ] || { echo "the proxy should relay one client to 127.0.0.1:$port, got: $pairs"; fail=1; }
  grep -q "refused$" "$work/master.out" && grep "refused$" "$work/master.out" | grep -qv " 0 refused$" && { echo "the proxy refused a request"; fail=1; }
  grep -qE "^Proxy double: stopped after [1-9][0-9]* messages to servers and [1-9][0-9]* to clients$" "$work/master.out" ||
    { echo "the proxy should pass messages both ways"; fail=1; }
elif [ "$mode" = nat ]; then
  for line in "Connected to facilitator at 127.0.0.1:$fport" "Successfully accepted NAT punchthrough connection from 127.0.0.1:"; do
    grep -qF -- "$line" "$work/server.out" || { echo "the server did not log: $line"; fail=1; }
  done
  for line in "Doing NAT punch through to $guid using 127.0.0.1:$fport" "Successfully performed NAT punchthrough to 127.0.0.1:$port" \
    "NetworkSample: connected to the server by NAT punch-through via 127.0.0.1:$fport"; do
    grep -qF -- "$line" "$work/client.out" || { echo "the client did not log: $line"; fail=1; }
  done
  asked=$(grep "^Facilitator double: " "$work/master.out" | sed 's/ asked by 127\.0\.0\.1:[0-9]* / /')
  [ "$asked" = "Facilitator double: punch-through to $guid (known)" ] || { echo "the facilitator should take one request for $guid, got: $asked"; fail=1; }
  grep -qF "failed" "$work/client.out" && { echo "the client logged a failure"; fail=1; }
else
  grep -qiE "proxy|facilitator|punch" "$work/server.out" "$work/client.out" && { echo "a direct run mentions the proxy or the facilitator"; fail=1; }
fi
if [ "$mode" = internal ]; then
  for line in "Pinging NAT target(s) internally: 127.0.0.1:$sport, 127.0.0.1:$port" "Received pong from 127.0.0.1:$port" \
    "Connecting to 127.0.0.1:$port"; do
    grep -qF -- "$line" "$work/client.out" || { echo "the client did not log: $line"; fail=1; }
  done
  grep -qF "Received pong from 127.0.0.1:$sport" "$work/client.out" && { echo "the silent address answered"; fail=1; }
  grep -qF "Unable to connect internally" "$work/client.out" && { echo "the joined client gave up"; fail=1; }
  timeout 60 "$player" -bundle "$work/bundle" $screen_args -frames 100000 -netconnect "127.0.0.1:$sport,127.0.0.1:$sport" \
    > "$work/alone.out" 2>&1
  alone=$?
  echo "--- a client given only the silent address"; cat "$work/alone.out"
  [ "$alone" -eq 0 ] || { echo "the lone client's exit status $alone"; fail=1; }
  for line in "Unable to connect internally to NAT target(s), no response." "NetworkSample: failed to connect, error -5"; do
    [ "$(grep -cF -- "$line" "$work/alone.out")" -eq 1 ] || { echo "the lone client should log once: $line"; fail=1; }
  done
  grep -qF "Connecting to" "$work/alone.out" && { echo "the lone client connected to something"; fail=1; }
  kill $silent 2> /dev/null
else
  grep -qF "Pinging NAT target" "$work/client.out" && { echo "a single address was pinged"; fail=1; }
fi
# One test each: the server's port, the client's address translation.
tests=$(grep "^Connection tester double: " "$work/master.out" | sed 's/ from 127\.0\.0\.1:[0-9]*$//' | sort)
want_tests="Connection tester double: NAT type test
Connection tester double: port test of $port"
[ "$tests" = "$want_tests" ] || { echo "the connection tester double should take the two tests, got: $tests"; fail=1; }
hosts=$(grep "NetworkSample: the master server lists\|NetworkSample: host " "$work/client.out")
want="NetworkSample: the master server lists 1 host
NetworkSample: host \"Network sample\" (a cube and a crate) at 127.0.0.1:$port, 1 of 33 players"
[ "$hosts" = "$want" ] || { echo "the client should list the server's row, got: $hosts"; fail=1; }
grep -qF "NetworkSample: the master server answered" "$work/client.out" "$work/server.out" && { echo "a peer heard a master server failure"; fail=1; }
grep -qF "$(frame_line "$work/client.png")" "$work/client.out" || { echo "no frame written"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$work/server.out" "$work/client.out" "$work/client.png" <<'PY' || exit 1
import math, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
server, client = open(sys.argv[2]).read(), open(sys.argv[3]).read()
frames = re.findall(r"NetworkSample: the cube is at \(1\.5, 0\.5, 0\.0\) and stops after (\d+) frames", server)
arrived = re.findall(r"NetworkSample: Arrived (\d+) (\S+) (\S+) \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) from player (-?\d+) by the way (.*)\n", client)
marker = re.findall(r"NetworkSample: the marker is (here|gone)", client)
if marker != ["here", "gone"]:
    sys.exit("the client should see the marker, then see it go: %s" % marker)
# One clone on each peer, made by the server, under the same view ID.
made = [re.findall(r"NetworkCrate: network-instantiated by player (-?\d+) as (.+)\n", log) for log in (server, client)]
if len(made[0]) != 1 or made[0] != made[1] or made[0][0][0] != "0" or not made[0][0][1].startswith("AllocatedID: "):
    sys.exit("the crate should be instantiated once on each peer by player 0 with one allocated view ID: %s" % made)
if len(frames) != 1 or len(arrived) != 1:
    sys.exit("one stop on the server and one call on the client, got %d and %d" % (len(frames), len(arrived)))
n, seconds, text, ax, ay, az, sender, way = arrived[0]
if (n, seconds, text, (float(ax), float(ay), float(az)), sender, way) != (frames[0], "1.50", "done", (1.5, 0.5, 0.0), "0",
                                                                          "(-2.0, 0.0, 0.0) -> (1.5, 0.5, 0.0)"):
    sys.exit("the call's arguments %s do not match the server's stop after %s frames" % (arrived[0], frames[0]))
seen = [tuple(float(v) for v in m) for m in re.findall(r"NetworkSample: the cube is at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)\n", client)]
# The client may join after the first moves: every position it sees lies on the way from
# (-2, 0, 0) to (1.5, 0.5, 0) (printed to one decimal), at least three of them, the last at the end.
def on_way(p):
    t = (p[0] + 2.0) / 3.5
    return -0.02 <= t <= 1.02 and abs(p[1] - 0.5 * t) <= 0.06 and p[2] == 0.0
if len(seen) < 3 or not all(on_way(p) for p in seen) or seen[0][0] >= 1.0 or seen[-1] != (1.5, 0.5, 0.0):
    sys.exit("the client should see the cube on its way from (-2, 0, 0) and end at (1.5, 0.5, 0): %s" % seen)
if any(b[0] < a[0] for a, b in zip(seen, seen[1:])):
    sys.exit("the cube went back on its way: %s" % seen)
W, H = pngframe.screen()
width, height, bpp, rows = pngframe.read_rows(sys.argv[4], (W, H))
f = (H / 2) / math.tan(math.radians(30))
def pixel(x, y, z):
    """World point to its pixel (x from the left, y from the bottom) for the camera at (0, 0, -10)."""
    d = z + 10
    return W / 2 + x * f / d, H / 2 + y * f / d
def colour(px, py):
    row = rows[height - 1 - int(py)]
    return tuple(row[int(px) * bpp:int(px) * bpp + 3])
def bounds(c, h=0.5):
    """The projected box of the cube of half side h centred at c: its nearer face (z - h) and farther face."""
    xs, ys = [], []
    for dx in (-h, h):
        for dy in (-h, h):
            for dz in (-h, h):
                px, py = pixel(c[0] + dx, c[1] + dy, c[2] + dz)
                xs.append(px)
                ys.append(py)
    return min(xs), max(xs), min(ys), max(ys)
final = seen[-1]
cx, cy = pixel(final[0], final[1], final[2] - 0.5)
x0, x1, y0, y1 = bounds(final)
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
checks = [("the cube's centre", (cx, cy), WHITE),
          ("inside its nearer face, left", (pixel(final[0] - 0.4, final[1], final[2] - 0.5)[0], cy), WHITE),
          ("inside its nearer face, top", (cx, pixel(final[0], final[1] + 0.4, final[2] - 0.5)[1]), WHITE),
          ("left of the cube", (x0 - 6, cy), BLACK), ("right of the cube", (x1 + 6, cy), BLACK),
          ("below the cube", (cx, y0 - 6), BLACK), ("above the cube", (cx, y1 + 6), BLACK),
          ("where the cube started", pixel(-2.0, 0.0, -0.5), BLACK),
          ("where the marker stood", pixel(0.0, -2.0, -0.5), BLACK)]
crate = (-2.0, 1.5, 0.0)
kx, ky = pixel(crate[0], crate[1], crate[2] - 0.3)
k0, k1, l0, l1 = bounds(crate, 0.3)
checks += [("the crate's centre", (kx, ky), WHITE),
           ("inside the crate's nearer face, right", (pixel(crate[0] + 0.25, crate[1], crate[2] - 0.3)[0], ky), WHITE),
           ("left of the crate", (k0 - 6, ky), BLACK), ("right of the crate", (k1 + 6, ky), BLACK),
           ("below the crate", (kx, l0 - 6), BLACK), ("above the crate", (kx, l1 + 6), BLACK)]
bad = []
for name, (px, py), want in checks:
    got = colour(px, py)
    if got != want:
        bad.append("%s at (%d, %d): %s, expected %s" % (name, px, py, got, want))
if bad:
    sys.exit("\n".join(bad))
print("the client's frame shows the cube at", final, "around pixel (%d, %d)" % (cx, cy), "and the crate around (%d, %d)" % (kx, ky))
PY
rm -rf "$work/assets" "$work/bundle"
exit 0
