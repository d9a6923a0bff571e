#!/usr/bin/env python3
"""Registers players on a running trelvado-server as the game does and writes the request paths
the load run cycles through, one line each:

  board.txt    getBoard page 1 of each player
  middle.txt   getBoard of the board's middle page for each player
  myinfo.txt   getMyInfo of each player
  online.txt   getOnlineCount of each player, in rooms 1 to 3 in turn
  users2.txt   getUsers2 (score limit 200) of each player
  register.txt an openGame and the saveName of a new name for a new device, pipelined on one
               connection (far more lines than players: each line registers once)
  board.json   the getBoard page 1 reply, for nginx to serve as a file of the same size
  players.txt  each player's id, phone id and hash

With "games" in place of the player count it reads players.txt back and writes

  games.txt   a startGame and the gameData of its result, pipelined on one connection: the
              opponent is one the player's own opponent search has just offered (an offer
              lasts ten minutes), so every result has its pairing

usage: server_seed.py BASE_URL HASH_OFFSET PLAYERS|games OUT_DIR

With "bulk" it fills a stopped server's store with players straight through the database, in
one transaction (the board's weight, not requests):

  server_seed.py bulk sqlite:PATH|postgresql://... COUNT
"""
import hashlib
import http.client
import json
import os
import random
import sqlite3
import subprocess
import sys
import time
import urllib.parse

PREFIX = "/games/Trelvado/import/"


def device_hash(identity, offset):
    """The 32-character window, at the shared offset, of MD5(id) followed by MD5(reverse(id))."""
    both = hashlib.md5(identity.encode()).hexdigest() + hashlib.md5(identity[::-1].encode()).hexdigest()
    return both[offset:offset + 32]


class Client:
    def __init__(self, base):
        address = urllib.parse.urlsplit(base)
        self.connection = http.client.HTTPConnection(address.hostname, address.port, timeout=30)

    def get(self, endpoint, pairs):
        path = PREFIX + endpoint + "".join(
            "&" + key + "=" + urllib.parse.quote(str(value), safe="") for key, value in pairs)
        self.connection.request("GET", path)
        reply = self.connection.getresponse()
        body = reply.read()
        if reply.status != 200:
            sys.exit("%s: HTTP %d" % (endpoint, reply.status))
        data = json.loads(body)
        if data.get("status") != 1:
            sys.exit("%s: failure reply %s" % (endpoint, body[:200]))
        return path, data, body


def write_lines(out, name, lines):
    with open(os.path.join(out, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def offer_games(client, out):
    lines = []
    with open(os.path.join(out, "players.txt")) as f:
        players = [line.split() for line in f if line.strip()]
    for user, phone, hash_ in players:
        _, offer, _ = client.get("getUsers2", [("user_id", user), ("score_limit", 200), ("hash", hash_)])
        if not offer["users"]:
            sys.exit("getUsers2 offered no opponent to " + user)
        opponent = str(offer["users"][0][0])
        start = PREFIX + "startGame&user_id=%s&other_user=%s&phone_id=%s&hash=%s" % (
            user, opponent, phone, hash_)
        # The player wins 3-1: any decided score does, the store's work is the same.
        result = PREFIX + "gameData&user_ids=%s,%s&baskets=3,1&phone_id=%s&hash=%s" % (
            user, opponent, phone, hash_)
        lines.append(start + " " + result)
    write_lines(out, "games.txt", lines)


def bulk_rows(count):
    """Players with the spread of scores a live board has: 1000 moved 25 a game."""
    rng = random.Random(20270104)
    now = int(time.time())
    for n in range(count):
        games = rng.randint(0, 120)
        wins = min(games, max(0, round(rng.gauss(games / 2, (games ** 0.5) / 2))))
        score = max(0, 1000 + 25 * (2 * wins - games))
        name = "Crowd%07d" % n
        yield (name, name.lower(), "7%09d" % n, score, wins, games - wins, now)


def bulk(store, count):
    if store.startswith("sqlite:"):
        db = sqlite3.connect(store[len("sqlite:"):])
        with db:
            db.executemany(
                "INSERT INTO players (name, name_key, phone_id, room, score, wins, losses, "
                "base_score, base_wins, base_losses, created_at) "
                "VALUES (?, ?, ?, 0, ?, ?, ?, 1000, 0, 0, ?)", bulk_rows(count))
        db.close()
        return
    copy = subprocess.Popen(
        ["psql", "-q", "-v", "ON_ERROR_STOP=1", store, "-c",
         "\\copy players (name, name_key, phone_id, room, score, wins, losses, base_score, "
         "base_wins, base_losses, created_at) FROM STDIN"],
        stdin=subprocess.PIPE, text=True)
    for name, key, phone, score, wins, losses, now in bulk_rows(count):
        copy.stdin.write("%s\t%s\t%s\t0\t%d\t%d\t%d\t1000\t0\t0\t%d\n" % (
            name, key, phone, score, wins, losses, now))
    copy.stdin.close()
    if copy.wait() != 0:
        sys.exit("psql \\copy failed")


def registrations(offset, count, run):
    """openGame and saveName for devices never seen: each line one new player."""
    lines = []
    for n in range(count):
        phone = "5%s%07d" % (run, n)
        first = device_hash(phone, offset)
        lines.append(PREFIX + "openGame&phone_id=%s&hash=%s " % (phone, first) +
                     PREFIX + "saveName&username=New%s%d&hash=%s" % (run[:4], n, first))
    return lines


def main():
    if sys.argv[1] == "bulk":
        bulk(sys.argv[2], int(sys.argv[3]))
        return
    base, offset, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    client = Client(base)
    if count == "games":
        offer_games(client, out)
        return
    count = int(count)
    # Phone ids are digits, as the game draws them; a fresh run prefix keeps runs apart.
    run = str(int.from_bytes(os.urandom(4), "big") % 900000 + 100000)
    players = []
    for n in range(count):
        phone = "%s%06d" % (run, n)
        first = device_hash(phone, offset)
        client.get("openGame", [("phone_id", phone), ("hash", first)])
        _, reply, _ = client.get("saveName", [("username", "Bench%s%d" % (run[:3], n)), ("hash", first)])
        user = str(reply["user_id"])
        identity = user + "_" + phone
        players.append((user, phone, device_hash(identity, offset)))

    board_lines, middle_lines, info_lines, online_lines, users2_lines = [], [], [], [], []
    user, _, hash_ = players[0]
    _, first_page, board_body = client.get("getBoard", [("user_id", user), ("page", 1), ("hash", hash_)])
    middle = max(1, first_page["page_count"] // 2)
    for n, (user, phone, hash_) in enumerate(players):
        board_lines.append(PREFIX + "getBoard&user_id=%s&page=1&hash=%s" % (user, hash_))
        middle_lines.append(PREFIX + "getBoard&user_id=%s&page=%d&hash=%s" % (user, middle, hash_))
        info_lines.append(PREFIX + "getMyInfo&user_id=%s&phone_id=%s&hash=%s" % (user, phone, hash_))
        online_lines.append(PREFIX + "getOnlineCount&room_id=%d&phone_id=%s&hash=%s" % (
            n % 3 + 1, phone, hash_))
        users2_lines.append(PREFIX + "getUsers2&user_id=%s&score_limit=200&hash=%s" % (user, hash_))
    write_lines(out, "board.txt", board_lines)
    write_lines(out, "middle.txt", middle_lines)
    write_lines(out, "myinfo.txt", info_lines)
    write_lines(out, "online.txt", online_lines)
    write_lines(out, "users2.txt", users2_lines)
    write_lines(out, "register.txt", registrations(offset, int(os.environ.get("REGISTRATIONS", "200000")), run))
    write_lines(out, "players.txt", [" ".join(p) for p in players])
    with open(os.path.join(out, "board.json"), "wb") as f:
        f.write(board_body)


if __name__ == "__main__":
    main()
