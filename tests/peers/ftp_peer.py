#!/usr/bin/python3
"""A small FTP server standing in for the receiver in the link tests.

Serves ROOT as "/" to one user on 127.0.0.1. It binds a free port and prints
it as the first line on stdout, then serves until it is killed.

--fault makes it misbehave the way a receiver can:
  refuse-login  every login is refused with 530
  cut           a download stops half-way: the data connection is closed and
                the reply is 426
  stall         a download sends half the file and then nothing more
  disk-full     an upload keeps only the first --room bytes of the file and
                ends with 452 (insufficient storage)
  trickle       a download or upload moves --rate bytes a second
  cut-clean     a download sends half the file and then closes the data
                connection cleanly with 226 (SIZE tells the whole size)
  no-size-cut   SIZE is not implemented (502), and a download sends half the
                file and then closes the data connection cleanly with 226
  truncate      an upload keeps only the first --room bytes and still ends
                with 226
  no-rename     RNFR is refused with --rnfr-reply (502 unless told)

Further options, each a way a receiver's server can behave:
  --size-reply TEXT       every SIZE is answered with TEXT ("502 ...", or
                          "550 SIZE not allowed in ASCII mode.")
  --listing WHICH         the listings the server answers: all, mlsd (MLSD
                          and MLST), list (LIST and NLST) or none; the
                          others get 502
  --list-text FILE        LIST is answered with the bytes of FILE, read at
                          each LIST, whatever the folder holds
  --mlsd-text FILE        MLSD is answered with the bytes of FILE likewise
  --mute COMMAND          COMMAND is never answered (may be repeated)
  --refuse-rnto NAME      every RNTO to NAME is refused with --rnto-reply
  --refuse-rnto-once NAME the first RNTO to NAME is refused with --rnto-reply
  --rnto-reply TEXT       the refusal of those RNTOs (default 550)
  --refuse-dele           every DELE is refused with 550 and the file kept
  --stall-upload NAME     an upload of NAME is never read after it opens
  --cut-file NAME         the download faults (cut, stall, cut-clean,
                          no-size-cut) touch only NAME (may be repeated);
                          other downloads go whole
  --cut-at BYTES          a download fault strikes after BYTES bytes
                          instead of half the file
  --stall-upload-once NAME the first upload of NAME is never read; later
                          ones are
  --cut-download NAME     a download of NAME stops half-way: the data
                          connection is closed and the reply is 426
  --refuse-retr NAME      a download of NAME is refused with 550, though
                          SIZE and the listings show the file
  --slow-rnto SECONDS     every RNTO is answered (and made) only after
                          SECONDS
  --rnfr-reply TEXT       the refusal of RNFR with --fault no-rename; servers
                          configured not to rename answer "550 Permission
                          denied." (vsftpd), "550 Rename/move failure"
                          (pure-ftpd) or "550 ...: Operation not permitted"
                          (proftpd)
  --no-rename             RNFR is refused as with --fault no-rename, beside
                          any other fault
  --truncate-uploads      uploads are kept short as with --fault truncate,
                          beside any download fault
  --late-reply CMD:N:TEXT[:TIMES]
                          once N uploads have ended (in any session),
                          CMD is answered with TEXT instead: "none" never
                          answers it, "drop" closes the connection, and a
                          reply of 421 closes it after the reply; TIMES
                          times, or every time (may be repeated)
  --refuse-cwd-after N[:TIMES]
                          once N files have gone across (uploads and
                          downloads, in any session), a change into any
                          folder but "/" is refused with 550, as by a
                          receiver whose disk went away; TIMES times, or
                          every time
  --user-file NAME        the served "/DISK2" holds NAME, a file of the
                          user's own: made at start when it is missing, its
                          bytes naming it (may be repeated)

--record FILE appends every command line the server receives to FILE, as
the bytes that came, each followed by LF.
"""

import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer, AuthenticationFailed
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class RefusingAuthorizer(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        raise AuthenticationFailed("Authentication failed.")


class CuttingDTPHandler(DTPHandler):
    """Sends the first half of a download, then closes (426), closes as if
    the file ended there (226) or stalls."""

    stall = False
    clean = False

    def send(self, data):
        limit = self.cmd_channel.cut_at - self.tot_bytes_sent
        if self.receive or self.cmd_channel.cut_at < 0:
            return super().send(data)
        if limit <= 0:
            if self.stall:
                # Keep the connection open and quiet: no more write events.
                self.modify_ioloop_events(self.ioloop.READ)
            elif self.clean:
                self.producer_fifo.clear()  # nothing left to send: 226
                self.handle_close()
            else:
                self.handle_close()  # data still queued: 426
            return 0
        return super().send(data[:limit])


class StallingDTPHandler(CuttingDTPHandler):
    stall = True


class CleanCuttingDTPHandler(CuttingDTPHandler):
    clean = True


class FullDiskDTPHandler(DTPHandler):
    """Keeps only the first half of an upload and answers 452 at the end."""

    def handle_read(self):
        try:
            chunk = self.recv(self.ac_in_buffer_size)
        except Exception:
            self.handle_error()
            return
        if not chunk:
            self.transfer_finished = True
            return
        room = self.cmd_channel.room - self.tot_bytes_received
        self.tot_bytes_received += len(chunk)
        if room > 0:
            self.file_obj.write(chunk[:room])

    handle_read_event = handle_read

    def handle_close(self):
        if not self._closed and self.receive:
            self.transfer_finished = False
            self._resp = ("452 Insufficient storage space.", logging.warning)
            self.close()
        else:
            super().handle_close()


class TruncatingDTPHandler(FullDiskDTPHandler):
    """Keeps only the first bytes of an upload and answers 226 all the same."""

    def handle_close(self):
        DTPHandler.handle_close(self)


class UploadStallingDTPHandler(DTPHandler):
    """Stops reading an upload its command channel marked to stall: the
    client's data waits in the socket and no reply follows."""

    def handle_read(self):
        if self.receive and self.cmd_channel.stall_this_upload:
            self.modify_ioloop_events(0)
            return
        return super().handle_read()

    handle_read_event = handle_read


NOT_IMPLEMENTED = "502 Command not implemented."


class PeerHandler(FTPHandler):
    cut_at = -1
    room = 0
    use_sendfile = False
    auth_failed_timeout = 0.05
    record = None
    no_size = False
    no_rename = False
    rnfr_reply = NOT_IMPLEMENTED
    size_reply = None
    listing = "all"
    list_text = None
    mlsd_text = None
    mute = ()
    refuse_rnto = ()
    refuse_rnto_once = []  # names still to refuse once; shared by the sessions
    rnto_reply = "550 Permission denied."
    refuse_dele = False
    stall_uploads = ()
    stall_uploads_once = []  # names still to stall once; shared by the sessions
    stall_this_upload = False
    cut_files = ()  # empty: every download takes the --fault; else only these
    cut_bytes = -1
    refuse_retr = ()
    slow_rnto = 0.0
    late_replies = []  # [command, uploads, text, times left or -1]; shared by the sessions
    uploads_ended = 0  # shared by the sessions
    files_moved = 0  # uploads and downloads ended; shared by the sessions
    refuse_cwd = None  # [files moved, times left or -1]; shared by the sessions

    def pre_process_command(self, line, cmd, arg):
        if cmd in self.mute:
            return  # never answered
        for late in self.late_replies:
            if late[0] != cmd or PeerHandler.uploads_ended < late[1] or late[3] == 0:
                continue
            late[3] -= 1 if late[3] > 0 else 0
            if late[2] == "none":
                return
            if late[2] == "drop":
                return self.close()
            self.respond(late[2])
            if late[2].startswith("421"):
                self.close_when_done()
            return
        refuse = self.refuse_cwd
        if (cmd == "CWD" and refuse and PeerHandler.files_moved >= refuse[0] and refuse[1] != 0
                and arg.strip("/") != ""):
            refuse[1] -= 1 if refuse[1] > 0 else 0
            return self.respond("550 No such file or directory.")
        return super().pre_process_command(line, cmd, arg)

    def on_file_received(self, file):
        PeerHandler.uploads_ended += 1
        PeerHandler.files_moved += 1
        return super().on_file_received(file)

    def on_file_sent(self, file):
        PeerHandler.files_moved += 1
        return super().on_file_sent(file)

    def ftp_MLSD(self, path):
        if self.listing not in ("all", "mlsd"):
            return self.respond(NOT_IMPLEMENTED)
        if self.mlsd_text:
            return self.push_text(self.mlsd_text, "MLSD", path)
        return super().ftp_MLSD(path)

    def ftp_MLST(self, path):
        if self.listing not in ("all", "mlsd"):
            return self.respond(NOT_IMPLEMENTED)
        return super().ftp_MLST(path)

    def ftp_LIST(self, path):
        if self.listing not in ("all", "list"):
            return self.respond(NOT_IMPLEMENTED)
        if self.list_text:
            return self.push_text(self.list_text, "LIST", path)
        return super().ftp_LIST(path)

    def push_text(self, text_file, cmd, path):
        with open(text_file, "rb") as f:
            self.push_dtp_data(f.read(), cmd=cmd)
        return path

    def ftp_NLST(self, path):
        if self.listing not in ("all", "list"):
            return self.respond(NOT_IMPLEMENTED)
        return super().ftp_NLST(path)

    def ftp_RNTO(self, path):
        if self.slow_rnto > 0:
            # Later, from the loop: the server goes on serving meanwhile.
            self.call_later(self.slow_rnto, self.rename_to, path)
            return
        return self.rename_to(path)

    def rename_to(self, path):
        name = os.path.basename(path)
        if self._rnfr and (name in self.refuse_rnto or name in self.refuse_rnto_once):
            if name in self.refuse_rnto_once:
                self.refuse_rnto_once.remove(name)
            self._rnfr = None
            return self.respond(self.rnto_reply)
        return super().ftp_RNTO(path)

    def ftp_DELE(self, path):
        if self.refuse_dele:
            return self.respond("550 Permission denied.")
        return super().ftp_DELE(path)

    def found_terminator(self):
        if self.record:
            with open(self.record, "ab") as f:
                f.write(b"".join(self._in_buffer) + b"\n")
        return super().found_terminator()

    def ftp_SIZE(self, path):
        if self.size_reply:
            return self.respond(self.size_reply)
        if self.no_size:
            return self.respond(NOT_IMPLEMENTED)
        return super().ftp_SIZE(path)

    def ftp_RNFR(self, path):
        if self.no_rename:
            return self.respond(self.rnfr_reply)
        return super().ftp_RNFR(path)

    def ftp_RETR(self, file):
        name = os.path.basename(file)
        if name in self.refuse_retr:
            return self.respond("550 Permission denied.")
        try:
            size = self.fs.getsize(file)
            self.cut_at = self.cut_bytes if self.cut_bytes >= 0 else size // 2
        except OSError:
            self.cut_at = -1
        if self.cut_files and name not in self.cut_files:
            self.cut_at = -1
        return super().ftp_RETR(file)

    def ftp_STOR(self, file, mode="w"):
        # The upload's size is not known in advance: keep a fixed room that
        # the tests' files exceed.
        self.room = self.server.room
        name = os.path.basename(file)
        self.stall_this_upload = name in self.stall_uploads or name in self.stall_uploads_once
        if name in self.stall_uploads_once:
            self.stall_uploads_once.remove(name)
        return super().ftp_STOR(file, mode)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="root")
    parser.add_argument("--password", default="azbox")
    parser.add_argument("--fault", default="none",
                        choices=["none", "refuse-login", "cut", "stall", "disk-full", "trickle",
                                 "cut-clean", "no-size-cut", "truncate", "no-rename"])
    parser.add_argument("--room", type=int, default=4096,
                        help="bytes an upload may store with --fault disk-full or truncate")
    parser.add_argument("--rate", type=int, default=200,
                        help="bytes a second with --fault trickle")
    parser.add_argument("--record", help="file that receives every command line")
    parser.add_argument("--size-reply")
    parser.add_argument("--listing", default="all", choices=["all", "mlsd", "list", "none"])
    parser.add_argument("--list-text")
    parser.add_argument("--mlsd-text")
    parser.add_argument("--mute", action="append", default=[])
    parser.add_argument("--refuse-rnto", action="append", default=[])
    parser.add_argument("--refuse-rnto-once", action="append", default=[])
    parser.add_argument("--rnto-reply", default="550 Permission denied.")
    parser.add_argument("--refuse-dele", action="store_true")
    parser.add_argument("--stall-upload", action="append", default=[])
    parser.add_argument("--cut-file", action="append", default=[])
    parser.add_argument("--cut-at", type=int, default=-1)
    parser.add_argument("--stall-upload-once", action="append", default=[])
    parser.add_argument("--cut-download", action="append", default=[])
    parser.add_argument("--refuse-retr", action="append", default=[])
    parser.add_argument("--user-file", action="append", default=[])
    parser.add_argument("--slow-rnto", type=float, default=0.0)
    parser.add_argument("--rnfr-reply", default=NOT_IMPLEMENTED)
    parser.add_argument("--late-reply", action="append", default=[])
    parser.add_argument("--no-rename", action="store_true")
    parser.add_argument("--truncate-uploads", action="store_true")
    parser.add_argument("--refuse-cwd-after")
    args = parser.parse_args()

    for name in args.user_file:
        path = os.path.join(args.root, "DISK2", name)
        if not os.path.exists(path):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(("The user's own " + name + "\n").encode() * 64)

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    authorizer = RefusingAuthorizer() if args.fault == "refuse-login" else DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    PeerHandler.authorizer = authorizer
    if args.fault == "cut":
        PeerHandler.dtp_handler = CuttingDTPHandler
    elif args.fault == "stall":
        PeerHandler.dtp_handler = StallingDTPHandler
    elif args.fault == "disk-full":
        PeerHandler.dtp_handler = FullDiskDTPHandler
    elif args.fault == "trickle":
        ThrottledDTPHandler.read_limit = args.rate
        ThrottledDTPHandler.write_limit = args.rate
        PeerHandler.dtp_handler = ThrottledDTPHandler
    elif args.fault in ("cut-clean", "no-size-cut"):
        PeerHandler.no_size = args.fault == "no-size-cut"
        PeerHandler.dtp_handler = CleanCuttingDTPHandler
    elif args.fault == "truncate":
        PeerHandler.dtp_handler = TruncatingDTPHandler
    elif args.fault == "no-rename":
        PeerHandler.no_rename = True
    PeerHandler.no_rename = PeerHandler.no_rename or args.no_rename
    if args.truncate_uploads:
        # The download side stays the fault's own.
        PeerHandler.dtp_handler = type("TruncatingToo", (PeerHandler.dtp_handler,),
                                       {"handle_read": FullDiskDTPHandler.handle_read,
                                        "handle_read_event": FullDiskDTPHandler.handle_read})
    PeerHandler.rnfr_reply = args.rnfr_reply
    PeerHandler.record = args.record
    PeerHandler.size_reply = args.size_reply
    PeerHandler.listing = args.listing
    PeerHandler.list_text = args.list_text
    PeerHandler.mlsd_text = args.mlsd_text
    PeerHandler.mute = tuple(c.upper() for c in args.mute)
    PeerHandler.refuse_rnto = tuple(args.refuse_rnto)
    PeerHandler.refuse_rnto_once = list(args.refuse_rnto_once)
    PeerHandler.rnto_reply = args.rnto_reply
    PeerHandler.refuse_dele = args.refuse_dele
    PeerHandler.stall_uploads = tuple(args.stall_upload)
    PeerHandler.cut_files = tuple(args.cut_file + args.cut_download)
    PeerHandler.cut_bytes = args.cut_at
    PeerHandler.stall_uploads_once = list(args.stall_upload_once)
    PeerHandler.refuse_retr = tuple(args.refuse_retr)
    PeerHandler.slow_rnto = args.slow_rnto
    for late in args.late_reply:
        parts = late.split(":", 3)
        if len(parts) < 3:
            parser.error("--late-reply takes CMD:N:TEXT[:TIMES]")
        times = int(parts[3]) if len(parts) == 4 else -1
        PeerHandler.late_replies.append([parts[0].upper(), int(parts[1]), parts[2], times])
    if args.refuse_cwd_after:
        parts = args.refuse_cwd_after.split(":")
        PeerHandler.refuse_cwd = [int(parts[0]), int(parts[1]) if len(parts) > 1 else -1]
    if args.stall_upload or args.stall_upload_once:
        if PeerHandler.dtp_handler is not DTPHandler:
            parser.error("--stall-upload goes with no other data fault")
        PeerHandler.dtp_handler = UploadStallingDTPHandler
    if args.cut_download:
        if PeerHandler.dtp_handler is not DTPHandler:
            parser.error("--cut-download goes with no other data fault")
        PeerHandler.dtp_handler = CuttingDTPHandler

    server = FTPServer(("127.0.0.1", 0), PeerHandler)
    server.room = args.room
    print(server.address[1], flush=True)
    server.serve_forever(timeout=0.2, handle_exit=True)


if __name__ == "__main__":
    main()
