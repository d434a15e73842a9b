#!/usr/bin/env python3
"""A stand-in game server on 127.0.0.1 for the player's end-to-end runs.

It serves the sync, the log-ins (both paths, restore, download, transfer), the
configuration refresh, the record upload, the token refresh, the log upload,
the feedback, the push feedback of the message service, the device registration, the friends' records
and pictures (/avatars/<id>.png) and the analytics batches (failing or slow on request), and writes one JSON line per request to
the log: method, path, the version header and the body (the push feedback also
with its bytes and its length and type headers). It ends when it is stopped or when
the process that started it has ended (a case's shell, which a time limit may stop),
never halfway through a case a loaded machine has slowed; --seconds is accepted and
unused.

  game_server_fixture.py --port-file F --log L --config GameConfig9.json [--seconds N]
"""
import argparse
import json
import os
import struct
import zlib
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SERVER_TIME = 1800000000
TOKEN = "tok-7f3a-secret"
ACCOUNT = "acc-1001"


def login_answer(link=None, instructions=(1, 3)):
    answer = {"code": 0, "name": "Wanderer", "extra": "x1", "id": ACCOUNT, "token": TOKEN,
              "settings": {"logLevel": 0, "environment": "dev"}, "answer": 1, "instructions": list(instructions)}
    if link is not None:
        answer["link"] = link
    return answer


def upload_commands():
    # A currency grant and a rename whose name needs encoding in a path.
    return [{"kind": 1, "payload": {"currency": "Coins", "amount": "50"}},
            {"kind": 4, "payload": {"name": "Ada/Lo"}}]


# The banner: four colour blocks, left to right, on a 40 x 20 picture.
BANNER_BLOCKS = [(220, 40, 40), (40, 200, 60), (40, 60, 220), (240, 220, 40)]
BANNER_SIZE = (40, 20)


def png(width, height, rows):
    # An 8-bit RGB picture of the given rows, each a filter byte (0) and its pixels.
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def banner_png(aspect=2):
    # The promotions' is 2:1, the messages' 4:1: the same four blocks, wider.
    width, height = BANNER_SIZE[1] * aspect, BANNER_SIZE[1]
    row = b"\x00" + b"".join(bytes(BANNER_BLOCKS[x * len(BANNER_BLOCKS) // width]) for x in range(width))
    return png(width, height, row * height)


def promotions_answer(port):
    banner = "http://127.0.0.1:%d/promo/{lang}/banner.png" % port
    return {"promotions": [
        {"id": "promo-gift", "data": {"kind": "gift", "priority": "5", "reward-Coins": "120", "reward-Gems": "3",
                                      "item-Gems": "3"},
         "texts": {"text1": "A gift", "text4": "For you"}},
        {"id": "promo-link", "data": {"kind": "link", "priority": "9", "link": "https://example.invalid/news",
                                      "image2": banner, "durationHours": "48"},
         "texts": {"text1": "News", "text4": "Read"}},
        {"id": "promo-trig", "data": {"kind": "triggered", "priority": "1", "trigger": "floor_reached"},
         "texts": {"text1": "Onwards"}},
        {"id": "promo-bad", "data": {"kind": "gift", "priority": "high", "reward-Coins": "1"},
         "texts": {"text4": "x"}},
    ]}


def competition_records(entries, later=0, grown_item=None):
    """Two competitions (a running one and a featured upcoming one that overlaps it) and one the
    client must drop; the player's uploaded standing joins the list of each competition it sent."""
    def definition(cid, start, featured):
        return {"Id": cid, "NameKey": "competition." + cid, "StartTime": start, "DurationMinutes": 1440,
                "PlayWindowMinutes": 720, "LeadMinutes": 60, "Featured": featured, "TierStep": 100, "RewardFactor": 1.5,
                "Tiers": [{"Threshold": 100, "Reward": {"Currency": 50}}, {"Threshold": 300, "Reward": {"Gems": 5}}]}
    spring = {"Definition": definition("cup-spring", SERVER_TIME - 3600, False), "Status": 0, "JoinTime": -1,
              "ServerNote": "note-1",
              "Participants": [{"Name": "Rival Ann", "Label": "Ann", "Score": 120, "LastUpdate": SERVER_TIME},
                               {"Name": "Rival Bo", "Label": "Bo", "Score": 80, "LastUpdate": SERVER_TIME}],
              "Feed": [{"Author": "Rival Ann", "Id": "feed-ann-1", "Type": 2, "Parameter": "3"}]}
    if later:
        # With --competitions-feed-grows, what another player did since the last exchange (an id of each exchange).
        item = {"Author": "Rival Bo", "Id": "feed-bo-%d" % later, "Type": 2, "Parameter": "5"}
        item.update(grown_item or {})
        spring["Feed"].append(item)
    summer = {"Definition": definition("cup-summer", SERVER_TIME + 7200, True), "Status": 1, "JoinTime": -1,
              "Participants": [{"Name": "Rival Cy", "Label": "Cy", "Score": 0}], "Feed": []}
    bad = {"Definition": dict(definition("cup-bad", 10 ** 30, False)), "Status": 0}
    records = [spring, summer, bad]
    for record in records:
        sent = (entries or {}).get(record["Definition"]["Id"])
        if sent and isinstance(sent, dict) and isinstance(sent.get("Participant"), dict):
            record["Participants"] = record.get("Participants", []) + [sent["Participant"]]
            record["JoinTime"] = SERVER_TIME
            record["Feed"] = record.get("Feed", []) + [i for i in sent.get("Items", []) if isinstance(i, dict)]
    return {"Records": records}


def competition_route(handler, path, body):
    """The competition exchange with --competitions (failing on the --competitions-fail-at numbers); None otherwise."""
    if path != "competitions/exchange" or not handler.server.competitions:
        return None
    with handler.server.lock:
        handler.server.exchanges += 1
        failing = handler.server.exchanges in handler.server.exchange_fail_at
        later = handler.server.exchanges if handler.server.competitions_feed_grows and handler.server.exchanges > 2 else 0
    if failing:
        return 500, {"code": 500, "title": "busy", "message": "try later"}
    entries = body.get("Entries") if isinstance(body, dict) else None
    return 200, competition_records(entries if isinstance(entries, dict) else None, later, handler.server.competitions_feed_item)


# The message service's live and testing bases with the game's path segment.
MESSAGE_PREFIXES = ("/msg/live/orvan/", "/msg/testing/orvan/")


def server_message(port):
    # Its id needs encoding in a path; a web action (tracked as "summer") and a menu action.
    return {"id": "msg/7", "title": "Welcome back", "banner": "http://127.0.0.1:%d/messages/banner.png" % port,
            "actions": [{"label": "Read", "link": "https://example.invalid/news?ref=app&track=msg-summer_2"}, {"label": "Settings", "link": "settings"}]}


def global_ranking():
    # Four rows: the player's own account second, one without a name, one whose level is no number.
    return [{"level": 30, "player": {"id": "acc-7", "name": "Vera"}},
            {"level": 20, "player": {"id": ACCOUNT, "name": "Ada"}},
            {"level": 10, "player": {"id": "acc-9"}},
            {"level": "high", "player": {"id": "acc-11", "name": "Bad"}}]


def friends_ranking(body):
    # The asked friends' rows (the second nameless), the player's own at a level the device does not have, and a
    # stranger nobody asked for.
    ids = body.get("ids") if isinstance(body, dict) else None
    ids = ids if isinstance(ids, list) else []
    rows = [{"level": 40, "player": {"id": "acc-99", "name": "Mallory"}},
            {"level": 99, "player": {"id": ACCOUNT, "name": "Ada"}}]
    levels = [25, 12, 7]
    names = ["Annika", None, "Carmen"]
    for i, friend in enumerate(ids[:3]):
        player = {"id": friend}
        if names[i]:
            player["name"] = names[i]
        rows.append({"level": levels[i], "player": player})
    return rows


# The friends' pictures: the top half one colour, the bottom half another, 64 pixels each way.
AVATAR_COLOURS = [(250, 110, 190), (60, 220, 230)]
AVATAR_SIZE = 64


def avatar_png():
    rows = b"".join(b"\x00" + bytes(AVATAR_COLOURS[0 if y < AVATAR_SIZE // 2 else 1]) * AVATAR_SIZE for y in range(AVATAR_SIZE))
    return png(AVATAR_SIZE, AVATAR_SIZE, rows)


def solid_png(colour, size):
    return png(size, size, (b"\x00" + bytes(colour) * size) * size)


def player_records(body):
    # A record for each asked social id but those starting "np-" (no player), the server's id "acc-" and
    # the social id; around them a record whose server id is a number past 2^64, one for an id nobody
    # asked about and one naming an asked id again.
    ids = body.get("ids") if isinstance(body, dict) else None
    ids = [i for i in ids if isinstance(i, str)] if isinstance(ids, list) else []
    playing = [i for i in ids if not i.startswith("np-")]
    records = [{"socialId": playing[0], "id": 18446744073709551616}] if playing else []
    records += [{"socialId": i, "id": "acc-" + i} for i in playing]
    records.append({"socialId": "kit-stranger", "id": "acc-stranger"})
    if playing:
        records.append({"socialId": playing[0], "id": "acc-again"})
    return records


def online_content_route(handler, path, body=None):
    """Promotions, their reports, the server messages, the rankings and the banner pictures; None for other paths."""
    if path.startswith("rankings/global/"):
        return 200, global_ranking()
    if path.startswith("rankings/friends/"):
        return 200, friends_ranking(body)
    if path == "records":
        return 200, player_records(body)
    if path == "messages/query":
        trigger = body.get("trigger") if isinstance(body, dict) else None
        if trigger == "long_body":
            # A body of 20 000 characters (three bytes each) after an unclosed tag.
            return 200, [{"id": "msg-long", "title": "<size=500>Long", "body": "<size=500> " + "\u20ac" * 20000,
                          "actions": [{"label": "Read", "link": "settings"}]}]
        served = trigger == "floor_reached" and not handler.server.no_messages
        return 200, [server_message(handler.server.server_address[1])] if served else []
    if path.startswith("messages/devices/") and "/" not in path[len("messages/devices/"):]:
        return 200, {"accepted": True}
    if path.startswith("messages/") and path.endswith("/status"):
        return 200, {"accepted": True}
    if path == "promotions":
        if handler.server.promotions:
            with open(handler.server.promotions) as f:
                return 200, {"promotions": json.loads(f.read().replace("{port}", str(handler.server.server_address[1])))}
        return 200, promotions_answer(handler.server.server_address[1])
    if path == "promotions/report":
        return 200, {"accepted": True}
    raw = handler.path.split("?", 1)[0]
    if raw.startswith("/avatars/") and raw.endswith(".png"):
        # /avatars/cRRGGBB-SIZE.png: one colour, SIZE pixels each way; any other name the two-tone 64.
        name = raw[len("/avatars/"):-len(".png")]
        if name.startswith("c") and "-" in name:
            colour, size = name[1:].split("-", 1)
            return 200, solid_png(tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4)), int(size))
        return 200, avatar_png()
    if raw == "/messages/banner.png":
        return 200, banner_png(4)
    if raw.startswith("/promo/") and raw.endswith("/banner.png"):
        lang = raw[len("/promo/"):-len("/banner.png")]
        if lang == "tr":
            return 404, {"code": 0}
        return 200, banner_png()
    return None


class Server(ThreadingHTTPServer):
    # The player starts a burst of requests in one frame (levels bought at once, a screen's
    # downloads). socketserver's listen backlog of 5 drops the rest of the burst's SYNs, and
    # each dropped one waits out the client's retransmission (1 s, then 3 s, 7 s...).
    request_queue_size = 128


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # An answer goes out as two writes (head, then body). On a connection the player keeps
    # open, Nagle's algorithm holds the body back until the head's delayed ACK comes (40 ms).
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def record(self, body, raw=b""):
        entry = {"method": self.command, "path": self.path,
                 "version": self.headers.get("X-Orvan-Version"), "body": body}
        if "/pushnotification/" in self.path:
            # The push feedback is checked byte for byte, with its two headers.
            entry["raw"] = raw.decode("utf-8", "replace")
            entry["length"] = self.headers.get("Content-Length")
            entry["type"] = self.headers.get("Content-Type")
        with self.server.lock:
            with open(self.server.log_path, "a") as f:
                f.write(json.dumps(entry) + "\n")
        hold = self.server.events_hold_until
        if hold and self.path.startswith("/v1/logs") and hold in json.dumps(body):
            self.server.events_released.set()

    def answer(self, status, payload):
        binary = isinstance(payload, bytes)
        data = payload if binary else json.dumps(payload).encode()
        self.send_response(status)
        self.send_header("Content-Type", "image/png" if binary else "application/json")
        self.send_header("X-Server-Time", str(SERVER_TIME))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def events_route(self, path):
        """The analytics batches: the first --events-fail posts answer 500, each
        answer waits --events-delay seconds; with --events-hold-until the first
        answer waits (up to 120 s) for an uploaded log line holding that text."""
        if path != "events":
            return None
        with self.server.lock:
            self.server.events_seen += 1
            failing = self.server.events_seen <= self.server.events_fail
            first = self.server.events_seen == 1
        if self.server.events_delay > 0:
            time.sleep(self.server.events_delay)
        if first and self.server.events_hold_until:
            self.server.events_released.wait(120)
        if failing:
            return 500, {"code": 500, "title": "busy", "message": "try later"}
        return 200, {"accepted": True}

    def route(self, body):
        path = self.path.split("?", 1)[0]
        # The message service has its own bases (player_common.sh points both at /msg/): asked
        # below the backend's, it is not there.
        service = next((p for p in MESSAGE_PREFIXES if path.startswith(p)), None)
        if service:
            path = "messages/" + path[len(service):]
        else:
            for prefix in ("/v1/",):
                if path.startswith(prefix):
                    path = path[len(prefix):]
            if path.startswith("messages/"):
                return 404, {"code": 0}
        answer = self.events_route(path)
        if answer is not None:
            return answer
        if path == "sync":
            with self.server.lock:
                self.server.syncs_seen += 1
                refused = self.server.syncs_seen <= self.server.sync_fail
            return (503, {"code": 0}) if refused else (200, {})
        if path in ("login", "login/new"):
            return 200, login_answer(self.server.login_link, self.server.login_instructions)
        if path == "restore" or path == "download":
            return 200, {"version": 9}
        if path == "transfer":
            return 200, {"version": 9}
        if path.startswith("config/"):
            config = dict(self.server.config)
            config["Version"] = 10
            return 200, {"Status": 1, "Message": "", "Config": config}
        if path == "player":
            return 200, {"status": 0, "data": "server-data-1", "commands": upload_commands()}
        if path == "refresh":
            return 200, {"token": TOKEN}
        if "/pushnotification/deliveries/" in path and path.endswith("/feedback"):
            return 200, {}
        if path in ("logs", "feedback"):
            return 200, {"accepted": True}
        competitions = competition_route(self, path, body)
        if competitions is not None:
            return competitions
        content = online_content_route(self, path, body)
        if content is not None:
            return content
        return 404, {"code": 0}

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length > 0 else b""
        try:
            body = json.loads(raw) if raw else None
        except ValueError:
            body = raw.decode("utf-8", "replace")
        self.record(body, raw)
        status, payload = self.route(body)
        self.answer(status, payload)

    do_GET = handle_any
    do_POST = handle_any


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port-file", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--config", required=True)
    # Accepted from the cases that still give it: the fixture's life is its starter's.
    p.add_argument("--seconds", type=float, default=120)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--events-fail", type=int, default=0)
    p.add_argument("--events-delay", type=float, default=0)
    p.add_argument("--events-hold-until", default="")
    # How many sync requests answer 503 before one succeeds (the client backs off between them).
    p.add_argument("--sync-fail", type=int, default=0)
    # A JSON list served as the promotions in place of the built-in four; "{port}" becomes the server's port.
    p.add_argument("--promotions", default="")
    # Exchange numbers (1-based, comma-separated) the competition exchange answers with 500.
    p.add_argument("--competitions-fail-at", default="")
    # Serves the competitions (without it their exchange answers 404, as for cases that do not play them).
    p.add_argument("--competitions", action="store_true")
    # From the third exchange on, the running competition's feed holds one more item (another player's), new in each answer.
    p.add_argument("--competitions-feed-grows", action="store_true")
    # A JSON object whose fields replace the grown item's (say, a parameter holding a line break).
    p.add_argument("--competitions-feed-item", default="")
    # An address the log-in answer carries as its link, and the instructions it carries (comma-separated).
    p.add_argument("--login-link", default=None)
    p.add_argument("--login-instructions", default="1,3")
    # Serves no server message (for cases whose floors must go on without a popup).
    p.add_argument("--no-messages", action="store_true")
    a = p.parse_args()
    starter = os.getppid()
    server = Server(("127.0.0.1", a.port), Handler)
    server.log_path = a.log
    server.lock = threading.Lock()
    server.events_seen = 0
    server.events_fail = a.events_fail
    server.events_delay = a.events_delay
    server.events_hold_until = a.events_hold_until
    server.events_released = threading.Event()
    server.syncs_seen = 0
    server.sync_fail = a.sync_fail
    server.promotions = a.promotions
    server.competitions = a.competitions
    server.no_messages = a.no_messages
    server.login_link = a.login_link
    server.login_instructions = [int(n) for n in a.login_instructions.split(",") if n.strip()]
    server.exchanges = 0
    server.competitions_feed_grows = a.competitions_feed_grows
    server.competitions_feed_item = json.loads(a.competitions_feed_item) if a.competitions_feed_item else None
    server.exchange_fail_at = {int(n) for n in a.competitions_fail_at.split(",") if n.strip()}
    with open(a.config) as f:
        server.config = json.load(f)
    open(a.log, "w").close()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(a.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(a.port_file + ".tmp", a.port_file)
    # Once the starter has gone the fixture is another process's child: nobody is left to ask it.
    while os.getppid() == starter:
        time.sleep(0.2)
    server.shutdown()


if __name__ == "__main__":
    main()
