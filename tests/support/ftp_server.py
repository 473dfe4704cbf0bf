#!/usr/bin/python3
"""A real FTP server for the delivery tests, on 127.0.0.1 and a free port.

It records every command line it receives, byte for byte, in the transcript
file (one line each, written at once), and can be told to misbehave. It prints
"PORT <n>" when it is ready and ends when its standard input closes.
"""
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="the user's home directory")
    parser.add_argument("--transcript", required=True)
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--user-230", action="store_true", help="log in at USER, without PASS")
    parser.add_argument("--refuse-stor", type=int, default=0, help="answer STOR with this code")
    parser.add_argument("--refuse-stor-times", type=int, default=1000000,
                        help="how many STOR commands are refused")
    parser.add_argument("--masquerade", default=None, help="the address that PASV names")
    parser.add_argument("--cut-after", type=int, default=0,
                        help="close the data connection after so many bytes, with 426")
    parser.add_argument("--no-mlsd", action="store_true",
                        help="answer MLSD and MLST with 500, as a server without RFC 3659 does")
    parser.add_argument("--cut-retr", default=None,
                        help="the file whose download is cut off (RETR)")
    parser.add_argument("--cut-retr-after", type=int, default=0,
                        help="close that download's data connection after so many bytes, with 426")
    parser.add_argument("--tls-cert", default=None,
                        help="explicit TLS with this certificate and key (one PEM file); "
                             "the login and the data must then be in TLS")
    args = parser.parse_args()

    config_logging(level=logging.WARNING)
    transcript = open(args.transcript, "ab", buffering=0)
    refusals = {"left": args.refuse_stor_times}

    tls = args.tls_cert is not None

    class CuttingDTPHandler(TLS_DTPHandler if tls else DTPHandler):
        def handle_read(self):
            super().handle_read()
            if args.cut_after and self.tot_bytes_received >= args.cut_after and not self._closed:
                self._resp = ("426 Connection closed; transfer aborted.", lambda *a: None)
                self.close()

        if not tls:  # the TLS handler reads through its own event handler
            handle_read_event = handle_read

        def cuts_this_download(self):
            return (args.cut_retr is not None and self.file_obj is not None
                    and os.path.basename(self.file_obj.name) == args.cut_retr)

        def use_sendfile(self):
            return not self.cuts_this_download() and super().use_sendfile()

        def initiate_send(self):
            if (self.cuts_this_download() and self.tot_bytes_sent >= args.cut_retr_after
                    and not self._closed):
                self._resp = ("426 Connection closed; transfer aborted.", lambda *a: None)
                self.close()
                return
            super().initiate_send()

    base_handler = TLS_FTPHandler if tls else FTPHandler

    class RecordingHandler(base_handler):
        auth_failed_timeout = 0
        dtp_handler = CuttingDTPHandler
        masquerade_address = args.masquerade

        def found_terminator(self):
            transcript.write(b"".join(self._in_buffer) + b"\n")
            super().found_terminator()

        def ftp_USER(self, line):
            if args.user_230 and not self.authenticated:
                self.username = line
                home = self.authorizer.get_home_dir(line)
                self.handle_auth_success(home, "", "Logged in without a password.")
                return
            super().ftp_USER(line)

        def ftp_STOR(self, file, mode="w"):
            if args.refuse_stor and refusals["left"] > 0:
                refusals["left"] -= 1
                if self.data_channel is not None:
                    self.data_channel.close()
                    self.data_channel = None
                self.respond("%d Storing refused." % args.refuse_stor)
                return
            return super().ftp_STOR(file, mode)

    if args.no_mlsd:
        RecordingHandler.proto_cmds = {k: v for k, v in base_handler.proto_cmds.items()
                                       if k not in ("MLSD", "MLST")}
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    RecordingHandler.authorizer = authorizer
    if tls:
        RecordingHandler.certfile = args.tls_cert
        RecordingHandler.tls_control_required = True
        RecordingHandler.tls_data_required = True
    server = FTPServer(("127.0.0.1", 0), RecordingHandler)

    def stop_when_stdin_closes():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
