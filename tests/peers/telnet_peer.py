#!/usr/bin/python3
"""A scripted receiver shell on a plain TCP socket, for the Telnet tests.

Binds 127.0.0.1 on a free port, prints the port as the first line on stdout
and serves one connection after another until it is killed. Every byte it
receives is appended to --record, and "<closed>" when the client closes.

Each reply is sent in the pieces given, with a pause between them, so that
the client gets them as separate arrivals. With --step-delay, each reply
comes that many seconds late: in the plain mode, those are the four the
client waits for in turn (the login prompt, the password prompt, the prompt
after the login and the prompt after the command).

Modes:
  split           "login:", "Password:" and the prompt each split in pieces
  banner-prompt   the prompt already appears in the banner before "login:";
                  the password is then refused with "Login incorrect"
  no-password     logs in without asking for a password
  echo-password   echoes the password back (split in two) before the prompt
  console-full    a banner of exactly 19998 characters before "login:"
  silent          never sends anything
  hang-after-user never answers the user name
  close-after-command  closes the connection when the command arrives
  mute-after-command   never answers the command
  flood-after-user     answers the user name with short lines without end,
                       and never a prompt
  flood-after-password answers a right password with short lines without
                       end, and never the prompt
  mute-after-password  takes a right password and never answers again
  close-after-password closes the connection when a right password arrives
  plain                none of the above (for a --prompt of its own)
"""

import argparse
import socket
import sys
import time

PAUSE = 0.08
STEP_DELAY = 0.0


FLOOD = b"Welcome to the flood, line after line\r\n" * 1600


def flood(conn):
    """Sends as fast as the client takes it, until the client closes."""
    while True:
        conn.sendall(FLOOD)


def send(conn, *pieces):
    time.sleep(STEP_DELAY)
    for piece in pieces:
        conn.sendall(piece)
        time.sleep(PAUSE)


class Session:
    def __init__(self, conn, record):
        self.conn = conn
        self.record = record
        self.buffer = b""

    def read_line(self):
        """The bytes up to and including the next LF; None at the end."""
        while b"\n" not in self.buffer:
            chunk = self.conn.recv(4096)
            self.log(chunk if chunk else b"<closed>")
            if not chunk:
                return None
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        return line

    def wait_close(self):
        while True:
            chunk = self.conn.recv(4096)
            self.log(chunk if chunk else b"<closed>")
            if not chunk:
                return

    def log(self, data):
        with open(self.record, "ab") as f:
            f.write(data)


def serve(conn, mode, prompt, password, record):
    s = Session(conn, record)
    p = prompt.encode()
    half = len(p) // 2
    if mode == "silent":
        s.wait_close()
        return
    if mode == "split":
        send(conn, b"\xff\xfd\x01AZBox\r\n", b"lo", b"gin: ")
    elif mode == "banner-prompt":
        send(conn, b"Welcome " + p + b" AZBox\r\nlogin: ")
    elif mode == "console-full":
        send(conn, b"x" * 19998)
        send(conn, b"login: ")
    else:
        send(conn, b"AZBox\r\nlogin: ")
    user = s.read_line()
    if user is None:
        return
    if mode == "hang-after-user":
        s.wait_close()
        return
    if mode == "flood-after-user":
        flood(conn)
    if mode == "no-password":
        send(conn, b"\r\n" + p)
    else:
        if mode == "split":
            send(conn, b"Pass", b"word: ")
        else:
            send(conn, b"Password: ")
        got = s.read_line()
        if got is None:
            return
        if mode == "banner-prompt" or got.decode("latin-1") != password:
            send(conn, b"\r\nLogin incorrect\r\n")
            s.wait_close()
            return
        if mode == "flood-after-password":
            flood(conn)
        if mode == "mute-after-password":
            s.wait_close()
            return
        if mode == "close-after-password":
            return
        if mode == "echo-password":
            pw = got
            send(conn, pw[: len(pw) // 2], pw[len(pw) // 2:] + b"\r\n")
        if mode == "split":
            send(conn, b"\r\n" + p[:half], p[half:])
        else:
            send(conn, b"\r\n" + p)
    command = s.read_line()
    if command is None:
        return
    if mode == "close-after-command":
        return
    if mode == "mute-after-command":
        s.wait_close()
        return
    send(conn, b"\r\n" + p)
    s.wait_close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--prompt", default="[~]$ ")
    parser.add_argument("--password", default="azbox")
    parser.add_argument("--step-delay", type=float, default=0.0,
                        help="seconds each reply the client waits for comes late")
    args = parser.parse_args()
    global STEP_DELAY
    STEP_DELAY = args.step_delay

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    print(server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            serve(conn, args.mode, args.prompt, args.password, args.record)
        except OSError:
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    sys.exit(main())
