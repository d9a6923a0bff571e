#!/usr/bin/env python3
"""Registers players on a running trelvado-server as the game does and writes the request paths
the load run cycles through, one line each:

  board.txt   getBoard page 1 of each player
  myinfo.txt  getMyInfo of each player
  board.json  the getBoard page 1 reply, for nginx to serve as a file of the same size
  players.txt each player's id, phone id and hash

With "games" in place of the player count it reads players.txt back and writes

  games.txt   a startGame and the gameData of its result, pipelined on one connection: the
              opponent is one the player's own opponent search has just offered (an offer
              lasts ten minutes), so every result has its pairing

usage: server_seed.py BASE_URL HASH_OFFSET PLAYERS|games OUT_DIR
"""
import hashlib
import http.client
import json
import os
import sys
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


def main():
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

    board_lines, info_lines = [], []
    board_body = b""
    for user, phone, hash_ in players:
        path, _, board_body = client.get("getBoard", [("user_id", user), ("page", 1), ("hash", hash_)])
        board_lines.append(path)
        path, _, _ = client.get("getMyInfo", [("user_id", user), ("phone_id", phone), ("hash", hash_)])
        info_lines.append(path)
    write_lines(out, "board.txt", board_lines)
    write_lines(out, "myinfo.txt", info_lines)
    write_lines(out, "players.txt", [" ".join(p) for p in players])
    with open(os.path.join(out, "board.json"), "wb") as f:
        f.write(board_body)


if __name__ == "__main__":
    main()
