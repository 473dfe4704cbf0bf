#!/usr/bin/python3
"""Runs Quendar's end-to-end scenarios against a built program.

    /usr/bin/python3 tests/e2e/run.py [PROGRAM] [-k PATTERN] [--list]

PROGRAM is the built Quendar (default $QUENDAR_BIN, else build/src/Quendar).
Prints one line per scenario and ends with "N passed, N failed"; the exit
code is 1 when any scenario failed. What explains a failure is kept under
build/e2e-artifacts/<scenario>/ (or $QUENDAR_E2E_ARTIFACTS).

The suite runs in network and process namespaces of its own (unshare), so
that its FTP servers can take port 21 of a private 127.0.0.1 and every
process it started ends with it.
"""

import argparse
import fcntl
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE))

IN_NAMESPACE = "QUENDAR_E2E_NAMESPACE"


def parse_arguments():
    parser = argparse.ArgumentParser(description="Quendar's end-to-end scenarios")
    parser.add_argument("program", nargs="?",
                        default=os.environ.get("QUENDAR_BIN", str(ROOT / "build/src/Quendar")))
    parser.add_argument("-k", dest="pattern", default="",
                        help="run only scenarios whose name contains this text")
    parser.add_argument("--list", action="store_true", help="list the scenarios and end")
    parser.add_argument("--artifacts",
                        default=os.environ.get("QUENDAR_E2E_ARTIFACTS",
                                               str(ROOT / "build/e2e-artifacts")))
    return parser.parse_args()


def enter_namespaces():
    """Re-runs this script in new network, process and mount namespaces."""
    if os.environ.get(IN_NAMESPACE) == "1":
        return
    user = [] if os.geteuid() == 0 else ["--user", "--map-root-user"]
    for flags in (["--net", "--pid", "--fork", "--mount-proc"], ["--net"]):
        probe = subprocess.run(["unshare", *user, *flags, "true"], stderr=subprocess.DEVNULL)
        if probe.returncode == 0:
            env = dict(os.environ, **{IN_NAMESPACE: "1"})
            os.execvpe("unshare", ["unshare", *user, *flags, sys.executable, *sys.argv], env)
    print("e2e: cannot make private namespaces (unshare); running in the host's network",
          file=sys.stderr)


def loopback_up():
    """A new network namespace starts with its loopback interface down."""
    SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sh", b"lo", 0)
        flags = struct.unpack("16sh", fcntl.ioctl(s, SIOCGIFFLAGS, request))[1]
        if not flags & IFF_UP:
            fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sh", b"lo", flags | IFF_UP))


def main():
    args = parse_arguments()
    import scenarios
    import scenarios_find  # noqa: F401  its scenarios join scenarios.ALL
    import scenarios_print  # noqa: F401  as do these
    import scenarios_stats  # noqa: F401  and these
    import scenarios_centre  # noqa: F401  and the centre's
    import scenarios_keys  # noqa: F401  and the keyboard's
    import scenarios_shift  # noqa: F401  and the shift's own tools
    chosen = [(n, f) for n, f in scenarios.ALL if args.pattern in n]
    if args.list:
        for name, _ in chosen:
            print(name)
        return 0
    program = Path(args.program).resolve()
    if not os.access(program, os.X_OK):
        print(f"e2e: no program at {program}", file=sys.stderr)
        return 2

    enter_namespaces()
    if os.environ.get(IN_NAMESPACE) == "1":
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
        loopback_up()

    from harness import Context, Session
    artifacts = Path(args.artifacts).resolve()
    base = Path(tempfile.mkdtemp(prefix="qe2e-"))
    session = Session(base).start()
    passed = failed = 0
    started = time.monotonic()
    try:
        for number, (name, scenario) in enumerate(chosen, 1):
            # Short folder names: the program's single-instance socket lives in
            # XDG_RUNTIME_DIR, and a socket's path may not pass 107 bytes.
            ctx = Context(session, program, base / f"{number:02d}")
            target = artifacts / name
            shutil.rmtree(target, ignore_errors=True)
            t0 = time.monotonic()
            try:
                scenario(ctx)
            except Exception as error:
                failed += 1
                ctx.keep_artifacts(target, error)
                reason = str(error).splitlines()[0] if str(error) else type(error).__name__
                print(f"FAIL {name} ({time.monotonic() - t0:.1f} s): {reason}", flush=True)
                print(f"     kept in {target}", flush=True)
            else:
                passed += 1
                print(f"ok   {name} ({time.monotonic() - t0:.1f} s)", flush=True)
            finally:
                ctx.stop_all()
    finally:
        session.stop()
        shutil.rmtree(base, ignore_errors=True)
    print(f"e2e: {time.monotonic() - started:.0f} s")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
