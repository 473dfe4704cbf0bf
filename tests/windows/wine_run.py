"""Runs the Windows build of Quendar under Wine, on an Xvfb display of its own.

    /usr/bin/python3 tests/windows/wine_run.py BUILD_DIR [--units] [--installer] [-k PATTERN]

--units:     the Qt Test programs of the Windows build (those that ctest
             lists there: the Linux-only ones are not built for Windows), each
             in a fresh working folder, its QtTest output written to a file
             (a program under Wine has no console).
--installer: the installer installed silently (/S); the installed program
             started from its data folder on a year file, the year uploaded to
             pyftpdlib on 127.0.0.1 and exported, the workbook read back by
             openpyxl; the program closed; the uninstaller run, which must
             leave no registry copy of the settings and no installed file, but
             the data folder.
Both when neither is named. One line per item, then "N passed, N failed,
N skipped": a test named in known-failures.txt that fails is skipped, with
the reason given there.

Like the end-to-end suite it runs in network and process namespaces of its
own (the program always connects to port 21), so every Wine process ends
with it. Each part gets a fresh copy of one Wine prefix, made once with
`wineboot -i` (BUILD_DIR/wine-pristine); the program's environment carries
no QT_ variable (Wine would not pass one on: see WINEPATH below for the
libraries of the tests).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor, as_completed
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

import run as e2e_run  # noqa: E402  namespaces and the loopback, as the e2e suite has them

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
CACHE = Path(os.environ.get("QUENDAR_WIN_CACHE", "/var/cache/quendar-windows"))
TRIPLET = "x86_64-w64-mingw32"
MAIN_TITLE = "Програма за отчет на повредите на територията на Велдорин"
UPLOAD_OK = "Предаването на данните бе осъществено успешно."
REGISTRY_KEY = r"HKCU\Software\Kestravon"
# The longest a test program may run (the slowest takes 15 s here).
UNIT_TIMEOUT = 180
FONTS = Path("/usr/share/fonts/truetype/liberation")
# How long a test program may take to end once QtTest has written its totals.
EXIT_GRACE = 20


def windows_path(path: Path) -> str:
    """A Linux path as the Windows program sees it: on drive Z:, Wine's /."""
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    """One Wine prefix (a fresh copy of the pristine one) and its processes."""

    def __init__(self, pristine: Path, prefix: Path, display: str):
        if prefix.exists():
            shutil.rmtree(prefix)
        subprocess.run(["cp", "-a", str(pristine), str(prefix)], check=True)
        self.prefix = prefix
        self.env = wine_environment(prefix, display)

    def run(self, *args, timeout=120, cwd=None, env=None, check=False):
        return subprocess.run([WINE, *map(str, args)], env=env or self.env, cwd=cwd,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout,
                              check=check)

    def start(self, *args, cwd=None, log=None):
        return subprocess.Popen([WINE, *map(str, args)], env=self.env, cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    def wait_idle(self, timeout=120):
        """Waits until no process of the prefix runs (the wineserver's own end)."""
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=timeout)

    def stop(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def user_folder(self) -> Path:
        users = self.prefix / "drive_c" / "users"
        return users / os.environ.get("USER", "root")

    def key_exists(self, key) -> bool:
        return self.run("reg", "query", key, timeout=60).returncode == 0


def wine_environment(prefix: Path, display: str):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WINE"))}
    env.update(WINEPREFIX=str(prefix), WINEARCH="win64", WINEDEBUG="-all",
               # No Mono or Gecko: nothing of ours uses .NET or a browser.
               WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display,
               # The users' Windows is Bulgarian: ANSI code page 1251.
               LANG="bg_BG.UTF-8", LC_ALL="bg_BG.UTF-8")
    return env


def make_pristine(pristine: Path, display: str):
    if (pristine / "system.reg").exists():
        return
    if pristine.exists():
        shutil.rmtree(pristine)
    env = wine_environment(pristine, display)
    subprocess.run([WINE, "wineboot", "-i"], env=env, timeout=300, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([WINESERVER, "-w"], env=env, timeout=300)
    # Wine links Documents, Desktop and the like to the Linux home folder:
    # folders of the prefix's own instead, so that nothing of a test run
    # lands in the home of whoever runs it.
    for user in (pristine / "drive_c" / "users").iterdir():
        for entry in user.iterdir():
            if entry.is_symlink():
                entry.unlink()
                entry.mkdir()


def start_display(base: Path):
    read_end, write_end = os.pipe()
    with open(base / "xvfb.log", "wb") as log:
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode()


# --------------------------------------------------------------------------
# The Qt Test programs


class UnitTest:
    """A test as ctest lists it in the Windows build: its program, its time
    limit and the environment ctest gives it, as Wine passes it on."""

    def __init__(self, entry):
        self.name = entry["name"]
        self.program = Path(entry["command"][0])
        properties = {p["name"]: p["value"] for p in entry.get("properties", [])}
        self.timeout = min(float(properties.get("TIMEOUT", UNIT_TIMEOUT)), UNIT_TIMEOUT)
        self.env = {}
        for assignment in properties.get("ENVIRONMENT", []):
            name, _, value = assignment.partition("=")
            if name == "HOME" or name.startswith("XDG_"):
                continue  # Linux folders; on Windows the tests use the profile's
            # Wine hands QT_ variables to a program only as WINEQT_ copies.
            self.env["WINE" + name if name.startswith("QT_") else name] = value
        if self.env.get("WINEQT_QPA_PLATFORM") == "offscreen":
            # Offscreen on Windows reads font files from a folder, not the
            # system's fonts: the Liberation fonts that fontconfig gives the
            # same tests on Linux.
            self.env["WINEQT_QPA_FONTDIR"] = windows_path(FONTS)


def unit_tests(build: Path):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                             capture_output=True, text=True).stdout
    return [UnitTest(t) for t in json.loads(listing)["tests"] if t.get("command")]


class Known:
    """A line of tests/windows/known-failures.txt: NAME KIND WHY. KIND "fails"
    takes any failure of the test; "no-exit" only a program that passed every
    case and then did not end."""

    def __init__(self, kind, why):
        self.kind, self.why = kind, why

    def covers(self, outcome):
        return self.kind == "fails" or (self.kind == "no-exit" and outcome == "no-exit")


def known_failures():
    known = {}
    for line in (HERE / "known-failures.txt").read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            name, kind, why = (line.split(None, 2) + ["", ""])[:3]
            if kind not in ("fails", "no-exit"):
                raise ValueError(f"known-failures.txt: unknown kind {kind!r} for {name}")
            known[name] = Known(kind, why)
    return known


def library_path():
    """The folders of the DLLs the tests load: the Windows prefix's and the
    MinGW-w64 runtime's (the installer's folder has its own copies)."""
    gcc = subprocess.run([f"{TRIPLET}-g++-posix", "-print-file-name=libstdc++-6.dll"],
                         capture_output=True, text=True, check=True).stdout.strip()
    folders = [CACHE / "prefix" / "bin", Path(gcc).parent, Path(f"/usr/{TRIPLET}/lib")]
    return ";".join(windows_path(f) for f in folders)


def totals(text):
    for line in text.splitlines():
        if line.startswith("Totals:"):
            return line
    return None


def run_unit(wine: Wine, test: UnitTest, work: Path, dll_path):
    folder = work / test.name
    folder.mkdir(parents=True)
    output = folder / "output.txt"
    env = dict(wine.env, WINEPATH=dll_path, **test.env)
    started = time.monotonic()
    with open(folder / "wine.log", "wb") as log:
        proc = subprocess.Popen([WINE, str(test.program), "-o", windows_path(output) + ",txt"],
                                env=env, cwd=folder, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=log)
    code, finished = None, None
    while time.monotonic() - started < test.timeout:
        code = proc.poll()
        if code is not None:
            break
        if finished is None and output.exists() and totals(output.read_text(errors="replace")):
            finished = time.monotonic()
        if finished is not None and time.monotonic() - finished > EXIT_GRACE:
            break
        time.sleep(0.2)
    if code is None:
        proc.kill()
        proc.wait()
    seconds = time.monotonic() - started
    text = output.read_text(errors="replace") if output.exists() else ""
    line = totals(text)
    if code == 0 and line and " 0 failed" in line:
        return "ok", f"{line} ({seconds:.0f} s)", text
    if code is None and line and " 0 failed" in line:
        return "no-exit", f"the program did not end within {EXIT_GRACE} s after {line}", text
    if code is None:
        why = f"no end within {test.timeout:.0f} s" + (f" after {line}" if line else "")
    else:
        why = f"exit code {code}" + (f", {line}" if line else ", no QtTest totals")
    return "failed", why, text


def units(build: Path, pristine: Path, display: str, work: Path, pattern, artifacts: Path):
    """Runs the tests side by side, as ctest does. A test named in
    known-failures.txt that fails is counted as skipped, with its reason;
    one that passes says that its line can go."""
    wine = Wine(pristine, work / "prefix-units", display)
    known = known_failures()
    tests = [t for t in unit_tests(build) if pattern in t.name]
    dll_path = library_path()
    results = []
    try:
        # Half as many side by side as ctest runs: a test under Wine weighs more.
        with ThreadPoolExecutor(max_workers=max(2, (os.cpu_count() or 2) // 2)) as pool:
            runs = {pool.submit(run_unit, wine, t, work / "units", dll_path): t for t in tests}
            for run in as_completed(runs):
                test = runs[run]
                outcome, what, text = run.result()
                ok = outcome == "ok"
                listed = known.get(test.name)
                if listed is None or not listed.covers(outcome):
                    listed = known.get("*", listed)
                skipped = not ok and listed is not None and listed.covers(outcome)
                if skipped:
                    print(f"skip {test.name}: {what} (known under Wine: {listed.why})",
                          flush=True)
                else:
                    if ok and test.name in known:
                        what += " (listed as known under Wine; passed this time)"
                    print(f"{'ok  ' if ok else 'FAIL'} {test.name}: {what}", flush=True)
                if not ok:
                    (artifacts / f"{test.name}.txt").write_text(text)
                    for failure in [l for l in text.splitlines() if l.startswith("FAIL!")][:5]:
                        print(f"     {failure}", flush=True)
                results.append(None if skipped else ok)
    finally:
        wine.stop()
    return results


# --------------------------------------------------------------------------
# The installer and the installed program


def installer_checks(build: Path, pristine: Path, display: str, work: Path, artifacts: Path):
    import installed_program
    wine = Wine(pristine, work / "prefix-installer", display)
    try:
        return installed_program.run(build, wine, work / "installer", artifacts, known_failures())
    finally:
        wine.stop()


def main():
    parser = argparse.ArgumentParser(description="Quendar's Windows build under Wine")
    parser.add_argument("build", type=Path)
    parser.add_argument("--units", action="store_true")
    parser.add_argument("--installer", action="store_true")
    parser.add_argument("-k", dest="pattern", default="")
    args = parser.parse_args()
    build = args.build.resolve()
    both = not args.units and not args.installer

    e2e_run.enter_namespaces()
    if os.environ.get(e2e_run.IN_NAMESPACE) == "1":
        e2e_run.loopback_up()
    artifacts = build / "wine-artifacts"
    shutil.rmtree(artifacts, ignore_errors=True)
    artifacts.mkdir(parents=True)
    work = Path(tempfile.mkdtemp(prefix="qwine-", dir=build))
    started = time.monotonic()
    xvfb, display = start_display(work)
    os.environ["DISPLAY"] = display
    results = []
    try:
        make_pristine(build / "wine-pristine", display)
        if args.units or both:
            results += units(build, build / "wine-pristine", display, work, args.pattern,
                             artifacts)
        if args.installer or both:
            results += installer_checks(build, build / "wine-pristine", display, work,
                                        artifacts)
    finally:
        if xvfb.poll() is not None:
            print(f"wine: Xvfb ended early, with code {xvfb.returncode}", flush=True)
        xvfb.terminate()
        xvfb.wait(10)
        shutil.copy(work / "xvfb.log", artifacts / "xvfb.log")
        shutil.rmtree(work, ignore_errors=True)
    passed = sum(1 for r in results if r is True)
    failed = sum(1 for r in results if r is False)
    skipped = sum(1 for r in results if r is None)
    print(f"wine: {time.monotonic() - started:.0f} s")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 0 if passed and not failed else 1


if __name__ == "__main__":
    sys.exit(main())
