#!/usr/bin/env python3
"""The stand-in game server takes a burst of connections opened at once, as the player
opens them in one frame: its listening socket keeps room for the whole burst (a full
accept queue drops the rest of the SYNs, and each waits out the client's retransmission),
and every request of the burst is answered and recorded.
  game_server_fixture_burst_test.py WORKDIR CONFIG"""
import http.client
import json
import os
import shutil
import subprocess
import sys
import threading
import time

BURST = 24
HERE = os.path.dirname(os.path.abspath(__file__))


def listen_backlog(port):
    """The backlog of the socket listening on the port (ss shows it as Send-Q), None without ss."""
    if not shutil.which("ss"):
        return None
    out = subprocess.run(["ss", "-ltnH", "sport = :%d" % port], capture_output=True, text=True, check=True).stdout
    rows = [line.split() for line in out.splitlines() if line.strip()]
    if len(rows) != 1:
        sys.exit("ss shows %d listening sockets on port %d: %r" % (len(rows), port, out))
    return int(rows[0][2])


def main():
    work, config = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    port_file, log = os.path.join(work, "port"), os.path.join(work, "fixture.log")
    fixture = subprocess.Popen([sys.executable, os.path.join(HERE, "game_server_fixture.py"), "--port-file", port_file,
                                "--log", log, "--config", config, "--seconds", "120"])
    try:
        for _ in range(100):
            if os.path.exists(port_file):
                break
            time.sleep(0.1)
        else:
            sys.exit("the fixture did not start")
        port = int(open(port_file).read())
        backlog = listen_backlog(port)
        if backlog is None:
            print("no ss (Debian iproute2) to read the backlog with")
            return 77
        if backlog < 2 * BURST:
            sys.exit("the fixture listens with a backlog of %d, less than a burst of %d twice" % (backlog, BURST))

        start = threading.Barrier(BURST)
        answers = [None] * BURST

        def ask(n):
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            start.wait()
            body = json.dumps({"accountId": "acc-1", "token": "t", "trigger": "burst%d" % n})
            connection.request("POST", "/msg/live/orvan/query", body, {"Content-Type": "application/json"})
            reply = connection.getresponse()
            answers[n] = (reply.status, reply.read())
            connection.close()

        threads = [threading.Thread(target=ask, args=(n,)) for n in range(BURST)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        wrong = [(n, a) for n, a in enumerate(answers) if a != (200, b"[]")]
        if wrong:
            sys.exit("answers other than 200 []: %r" % wrong)
        recorded = sorted(json.loads(line)["body"]["trigger"] for line in open(log))
        if recorded != sorted("burst%d" % n for n in range(BURST)):
            sys.exit("the fixture recorded %r" % recorded)
        print("%d requests opened at once answered; backlog %d" % (BURST, backlog))
        return 0
    finally:
        fixture.terminate()
        fixture.wait()


if __name__ == "__main__":
    sys.exit(main())
