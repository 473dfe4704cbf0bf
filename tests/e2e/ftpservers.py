"""FTP servers on 127.0.0.1:21 for the upload scenarios.

RealServer is pyftpdlib, a real server, in clear or, given a certificate,
with explicit TLS (RFC 4217) required for the login and the data;
ScriptedServer answers a fixed script and misbehaves in ways a real server
does not (a line that is no reply, a flood of continuation lines, a connection
dropped). Both keep a log of the commands they received, one "COMMAND
argument" per entry (PASS masked), each marked with whether it came inside TLS,
and of what they answered, for the artifacts of a failed scenario.
"""

import logging
import socket
import subprocess
import threading
import time
from pathlib import Path

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

# pyftpdlib logs to stderr unless its logger has a handler; the suite keeps
# its own log of each server instead.
logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
logging.getLogger("pyftpdlib").propagate = False

HOST = "127.0.0.1"
PORT = 21  # the program always connects to port 21


def _masked(cmd, arg):
    if cmd == "PASS":
        return "PASS ****" if arg else "PASS"
    return f"{cmd} {arg}".rstrip()


class Certificate:
    """A throw-away self-signed certificate for 127.0.0.1 with its key, made
    with `openssl req`, and its SHA-256 fingerprint as an administrator reads
    it (`openssl x509 -fingerprint -sha256`): colon-separated upper-case hex."""

    def __init__(self, folder: Path, name: str):
        folder.mkdir(parents=True, exist_ok=True)
        self.path = folder / f"{name}.crt"
        self.key_path = folder / f"{name}.key"
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
             "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", f"/CN={name}",
             "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", str(self.key_path),
             "-out", str(self.path)],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        printed = subprocess.run(
            ["openssl", "x509", "-in", str(self.path), "-noout", "-fingerprint", "-sha256"],
            check=True, capture_output=True, text=True, timeout=60).stdout
        self.fingerprint = printed.strip().split("=", 1)[1].upper()

    @property
    def pinned(self):
        """The fingerprint as the settings file keeps it: 64 hex digits."""
        return self.fingerprint.replace(":", "")


class _Log:
    def __init__(self):
        self._lock = threading.Lock()
        self._commands = []
        self._in_tls = []
        self._lines = []

    def command(self, cmd, arg, in_tls=False):
        with self._lock:
            self._commands.append(_masked(cmd, arg))
            self._in_tls.append(in_tls)
            self._lines.append(("<= " if in_tls else "<- ") + _masked(cmd, arg))

    def note(self, text):
        with self._lock:
            self._lines.append(text)

    def commands(self):
        with self._lock:
            return list(self._commands)

    def verbs(self):
        return [c.split(" ", 1)[0] for c in self.commands()]

    def reply_to(self, command):
        """The first reply sent after the server received that command."""
        with self._lock:
            lines = list(self._lines)
        for i, line in enumerate(lines):
            if line[3:] == command:
                return next((later[3:] for later in lines[i + 1:] if later.startswith("-> ")),
                            None)
        return None

    def in_clear(self):
        """The commands that arrived outside TLS."""
        with self._lock:
            return [c for c, tls in zip(self._commands, self._in_tls) if not tls]

    def text(self):
        with self._lock:
            return "\n".join(self._lines) + "\n"


class RealServer:
    """pyftpdlib with two accounts: USER may write into its home and its
    subfolders, READER may only read. Stored files land under root.

    With a certificate it is pyftpdlib's TLS handler: USER and PASS only inside
    TLS on the control connection, PASV, PORT and the data only after PROT P,
    the data connection in TLS. The log marks the commands that came inside
    TLS (see in_clear), and data_in_tls counts the data connections whose
    handshake completed. Without TLS, send_limit slows the data it sends to
    that many bytes a second."""

    USER, PASSWORD = "otchet", "Parola7"
    READER, READER_PASSWORD = "chetec", "Parola8"

    def __init__(self, root: Path, certificate: Certificate = None, send_limit: int = 0):
        self.root = root
        self.log = _Log()
        self.received = []  # absolute names of the files stored completely
        self.data_in_tls = 0
        self._stopped = False
        (root / "upload").mkdir(parents=True, exist_ok=True)
        authorizer = DummyAuthorizer()
        authorizer.add_user(self.USER, self.PASSWORD, str(root), perm="elradfmwMT")
        authorizer.add_user(self.READER, self.READER_PASSWORD, str(root), perm="elr")
        server = self

        class DataHandler(TLS_DTPHandler):
            def handle_ssl_established(self):
                server.data_in_tls += 1
                server.log.note("-- data connection in TLS")
                return super().handle_ssl_established()

        class Handler(TLS_FTPHandler if certificate else FTPHandler):
            auth_failed_timeout = 0.1

            def pre_process_command(self, line, cmd, arg):
                server.log.command(cmd, arg, in_tls=getattr(self, "_ssl_established", False))
                return super().pre_process_command(line, cmd, arg)

            def respond(self, resp, *args, **kwargs):
                server.log.note("-> " + resp)
                return super().respond(resp, *args, **kwargs)

            def on_file_received(self, file):
                server.received.append(file)

        Handler.authorizer = authorizer
        Handler.banner = "Quendar test server ready."
        if certificate:
            Handler.certfile = str(certificate.path)
            Handler.keyfile = str(certificate.key_path)
            Handler.tls_control_required = True
            Handler.tls_data_required = True
            Handler.dtp_handler = DataHandler
        elif send_limit:
            # A slow line: the data the server sends, at most send_limit bytes a second.
            class SlowData(ThrottledDTPHandler):
                write_limit = send_limit

            Handler.dtp_handler = SlowData
        self._server = FTPServer((HOST, PORT), Handler)
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def _serve(self):
        self._server.serve_forever(timeout=0.2, blocking=True, handle_exit=False)

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        if self._stopped:
            return
        self._stopped = True
        self._server.close_all()
        self._thread.join(5)


class ScriptedServer:
    """A tiny FTP server that answers a normal login, TYPE I and CWD, then
    breaks at the step named by `fault`:

    pasv_garbage   PASV answered with a line that is no FTP reply
    pasv_flood     PASV answered with thousands of continuation lines, never ended
    pasv_drop      the control connection closed when PASV comes
    cwd_drop       the control connection closed right after CWD's 250
    stor_garbage   the data taken, then STOR's final reply a line that is no reply
    cwd_held       CWD answered only once release() is called; then a normal upload
    """

    FAULTS = ("pasv_garbage", "pasv_flood", "pasv_drop", "cwd_drop", "stor_garbage", "cwd_held")

    def __init__(self, root: Path, fault: str):
        assert fault in self.FAULTS
        self.root = root
        self.fault = fault
        self.log = _Log()
        self.stored = b""
        self._stop = threading.Event()
        self._listener = socket.create_server((HOST, PORT), reuse_port=False)
        self._listener.settimeout(0.2)
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._sessions = []
        self._released = threading.Event()

    def release(self):
        """Lets a held CWD be answered."""
        self._released.set()

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._stop.set()
        self._thread.join(5)
        for t in self._sessions:
            t.join(5)
        self._listener.close()

    def _serve(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._listener.accept()
            except socket.timeout:
                continue
            t = threading.Thread(target=self._session, args=(conn,), daemon=True)
            self._sessions.append(t)
            t.start()

    def _send(self, conn, text):
        self.log.note("-> " + text.rstrip("\r\n")[:200])
        conn.sendall(text.encode("latin-1"))

    def _hold(self, conn, seconds=30.0):
        """Keep the connection open and silent until the client closes it."""
        conn.settimeout(0.2)
        end = time.monotonic() + seconds
        while time.monotonic() < end and not self._stop.is_set():
            try:
                data = conn.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            if not data:
                return
            for line in data.decode("latin-1").splitlines():
                cmd, _, arg = line.partition(" ")
                self.log.command(cmd.upper(), arg)

    def _session(self, conn):
        with conn:
            conn.settimeout(30)
            reader = conn.makefile("rb")
            self._send(conn, "220 scripted server ready\r\n")
            data_listener = None
            while not self._stop.is_set():
                try:
                    raw = reader.readline(4096)
                except (socket.timeout, OSError):
                    return
                if not raw:
                    return
                line = raw.decode("latin-1").rstrip("\r\n")
                cmd, _, arg = line.partition(" ")
                cmd = cmd.upper()
                self.log.command(cmd, arg)
                if cmd == "USER":
                    self._send(conn, "331 password please\r\n")
                elif cmd == "PASS":
                    self._send(conn, "230 logged in\r\n")
                elif cmd == "TYPE":
                    self._send(conn, "200 type set\r\n")
                elif cmd == "CWD":
                    if self.fault == "cwd_held":
                        self._released.wait(60)
                    self._send(conn, "250 directory changed\r\n")
                    if self.fault == "cwd_drop":
                        self.log.note("-- control connection closed")
                        return
                elif cmd == "PASV":
                    if self.fault == "pasv_garbage":
                        self._send(conn, "hello, this is no ftp reply at all\r\n")
                        self._hold(conn)
                        return
                    if self.fault == "pasv_flood":
                        try:
                            self._send(conn, "227-Entering passive mode, slowly\r\n")
                            for i in range(20000):
                                conn.sendall(b"227-continuation line %d\r\n" % i)
                        except OSError:
                            return
                        self.log.note("-> (20000 continuation lines, no final line)")
                        self._hold(conn)
                        return
                    if self.fault == "pasv_drop":
                        self.log.note("-- control connection closed")
                        return
                    data_listener = socket.create_server((HOST, 0))
                    port = data_listener.getsockname()[1]
                    self._send(conn, "227 Entering Passive Mode (127,0,0,1,%d,%d)\r\n"
                               % (port // 256, port % 256))
                elif cmd == "STOR" and data_listener is not None:
                    self._send(conn, "150 ok to send data\r\n")
                    data_listener.settimeout(15)
                    try:
                        data_conn, _ = data_listener.accept()
                    except socket.timeout:
                        return
                    with data_conn:
                        chunks = []
                        while True:
                            chunk = data_conn.recv(65536)
                            if not chunk:
                                break
                            chunks.append(chunk)
                        self.stored = b"".join(chunks)
                    data_listener.close()
                    data_listener = None
                    if self.fault == "cwd_held":
                        self._send(conn, "226 transfer complete\r\n")
                        continue
                    self._send(conn, "this line is no reply to STOR\r\n")
                    self._hold(conn)
                    return
                elif cmd == "QUIT":
                    self._send(conn, "221 bye\r\n")
                    return
                else:
                    self._send(conn, "502 not implemented\r\n")
