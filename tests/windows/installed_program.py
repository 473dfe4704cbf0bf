"""The installer under Wine, and the program it installs used as a user does.

Called by wine_run.py with a fresh Wine prefix, an X display (DISPLAY) and
a private 127.0.0.1. Each step is one result line; a failed step ends the
run (the steps build on each other). Judged from outside: the files in the
prefix, the registry through `wine reg`, what pyftpdlib received, the workbook
read by openpyxl. Clicks are real X input at the fixed layout's places.
"""

import shutil
import subprocess
import time
from pathlib import Path

import layout
from ftpservers import RealServer
from harness import XWindows, check, key, scramble, to1251, type_text, wait_until, xdotool
from scenarios import MONTHS, archive_entries, read_report, record_line, report_row

from wine_run import MAIN_TITLE, REGISTRY_KEY, windows_path

INSTALLED = Path("AppData/Local/Programs/Quendar")
START_MENU = Path("AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quendar")
LINKS = ("Quendar.lnk", "Quendar — централа.lnk")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quendar"
EXPORTED = "Данните експортирани успешно."


class Steps:
    """The steps in order; a failed step ends the run, unless known-failures.txt
    names it (installer:KEY), when it counts as skipped and the run goes on."""

    def __init__(self, known):
        self.known = known
        self.results = []

    def step(self, key, name, action):
        started = time.monotonic()
        known = self.known.get(f"installer:{key}")
        listed = known.why if known else None
        try:
            action()
        except Exception as error:
            reason = str(error).splitlines()[0] if str(error) else type(error).__name__
            seconds = time.monotonic() - started
            if listed is not None:
                print(f"skip installer: {name} ({seconds:.1f} s): {reason} "
                      f"(known under Wine: {listed})", flush=True)
                self.results.append(None)
                return
            print(f"FAIL installer: {name} ({seconds:.1f} s): {reason}", flush=True)
            self.results.append(False)
            raise
        note = " (listed as known under Wine; passed this time)" if listed is not None else ""
        print(f"ok   installer: {name} ({time.monotonic() - started:.1f} s){note}", flush=True)
        self.results.append(True)


def run(build: Path, wine, work: Path, artifacts: Path, known):
    work.mkdir(parents=True, exist_ok=True)
    installers = sorted(build.glob("Quendar-*-win64-setup.exe"))
    steps = Steps(known)
    if not installers:
        print(f"FAIL installer: no Quendar-*-win64-setup.exe in {build}", flush=True)
        return [False]
    check_run = InstalledRun(installers[-1], wine, work, artifacts / "installer")
    try:
        steps.step("install", "installed silently (/S)", check_run.install)
        steps.step("start", "the program started from its data folder on a year file",
                   check_run.start_program)
        steps.step("upload", "the year uploaded to pyftpdlib on 127.0.0.1", check_run.upload)
        steps.step("export", "the listed faults exported, read back by openpyxl",
                   check_run.export)
        steps.step("close", "the program ends when its window is closed", check_run.close)
        steps.step("uninstall", "the uninstaller leaves no registry copy, keeps the data folder",
                   check_run.uninstall)
    except Exception:
        check_run.keep()
    finally:
        check_run.stop()
    return steps.results


class InstalledRun:
    def __init__(self, installer: Path, wine, work: Path, artifacts: Path):
        self.installer = installer
        self.artifacts = artifacts
        self.wine = wine
        self.work = work
        self.user = wine.user_folder()
        self.folder = self.user / INSTALLED
        self.data = self.user / "Documents" / "Quendar"
        self.server = None
        self.program = None
        self.x = XWindows(wine.env["DISPLAY"])
        self.today = time.localtime()
        self.log = open(work / "program.log", "wb")

    # --- the steps --------------------------------------------------------

    def install(self):
        result = self.wine.run(self.installer, "/S", timeout=300)
        check(result.returncode == 0, f"the installer ended with {result.returncode}")
        self.wine.wait_idle()
        for name in ("Quendar.exe", "Qt6Core.dll", "platforms/qwindows.dll",
                     "tls/qschannelbackend.dll", "Uninstall.exe", "quendar.ico"):
            check((self.folder / name).is_file(), f"{name} was not installed in {self.folder}")
        for link in LINKS:
            check((self.user / START_MENU / link).is_file(), f"no Start-menu entry {link}")
        check(self.data.is_dir(), "the data folder Documents\\Quendar was not made")
        check(self.wine.key_exists(UNINSTALL_KEY), "the uninstall entry is missing")

    def start_program(self):
        self.server = RealServer(self.work / "ftp").start()
        year, month = self.today.tm_year, self.today.tm_mon
        self.faults = [
            [f"02.{month:02d}.{year}", "07:45", "Шум по линия 2-31-07", "", "", "",
             "Техник Иванов", ""],
            [f"03.{month:02d}.{year}", "09:10", "Отпаднал поток Е1", f"03.{month:02d}.{year}",
             "11:20", "Рестарт на платката", "Централа Север", ""],
        ]
        self.year_bytes = b"".join(record_line(f) for f in self.faults)
        (self.data / f"{year}.dat").write_bytes(self.year_bytes)
        lines = ["127.0.0.1", RealServer.USER, scramble(RealServer.PASSWORD), "/upload", "true",
                 "", "Поддръжка"]
        (self.data / "Quendar.ini").write_bytes(b"".join(to1251(l) + b"\r\n" for l in lines))
        # As the Start-menu entry starts it: the installed program, in the data folder.
        self.program = self.wine.start(self.folder / "Quendar.exe", cwd=self.data, log=self.log)
        self.window = wait_until(lambda: self._window(MAIN_TITLE), "the main window", timeout=90)
        # The window is mapped before Wine has it take input: a little time,
        # as a user's first click comes a moment after the window.
        time.sleep(3)
        self._screenshot("main-window.png")  # kept, to see the program as Wine shows it

    def upload(self):
        name = f"{self.today.tm_year}.dat.zip"
        stored = self.server.root / "upload" / name

        def arrived():
            return stored.exists() and str(stored) in self.server.received

        # A click that reaches no button (a window still settling on a loaded
        # machine) is clicked again while nothing came; the program refuses a
        # second save while one runs.
        for _ in range(3):
            self._click("Bsave")
            try:
                wait_until(arrived, "the archive on the server", timeout=20)
                break
            except Exception:
                if self.server.log.commands():
                    raise  # it came, and went wrong
        check(arrived(), "no archive reached the server after three clicks on Запази")
        entries = archive_entries(stored.read_bytes())
        check(entries == {f"{self.today.tm_year}.dat": self.year_bytes},
              f"the archive holds {sorted(entries)}, not the year file as it was opened")
        self._answer_box("the upload's message")
        wait_until(lambda: not (self.data / name).exists(), "the local archive to go")

    def export(self):
        target = self.work / "month.xlsx"
        self._click("Bexport")
        dialog = wait_until(lambda: self._other_window(), "the save dialog", timeout=30)
        time.sleep(1)
        type_text(windows_path(target))
        key("Return")
        wait_until(lambda: target.exists(), "the workbook", timeout=60)
        self._answer_box("the export's message", but_not=dialog)
        title, rows = read_report(target)
        month = MONTHS[self.today.tm_mon - 1]
        check(title == f"Повреди за месец {month} {self.today.tm_year} г.",
              f"the report's title is {title!r}")
        check(rows == [report_row(f) for f in self.faults], f"the report's rows are {rows}")

    def close(self):
        self.x.close(self.window)
        try:
            self.program.wait(60)
        except subprocess.TimeoutExpired:
            self._screenshot("after-close.png")
            self.program.kill()
            self.program.wait()
            raise AssertionError("the program was still running 60 s after its window closed")
        finally:
            self.program = None

    def uninstall(self):
        # The registry copy as a store of the settings leaves it.
        added = self.wine.run("reg", "add", REGISTRY_KEY, "/v", "0", "/d", "127.0.0.1", "/f",
                              timeout=60)
        check(added.returncode == 0 and self.wine.key_exists(REGISTRY_KEY),
              "the registry copy could not be made")
        result = self.wine.run(self.folder / "Uninstall.exe", "/S", timeout=300)
        check(result.returncode == 0, f"the uninstaller ended with {result.returncode}")
        self.wine.wait_idle()
        wait_until(lambda: not (self.folder / "Quendar.exe").exists(), "the program's removal",
                   timeout=60)
        check(not self.wine.key_exists(REGISTRY_KEY), f"{REGISTRY_KEY} is still there")
        check(not self.wine.key_exists(UNINSTALL_KEY), "the uninstall entry is still there")
        left = sorted(str(p.relative_to(self.folder)) for p in self.folder.rglob("*")) \
            if self.folder.exists() else []
        check(not left, f"left in the program's folder: {left}")
        for link in LINKS:
            check(not (self.user / START_MENU / link).exists(), f"{link} is still there")
        check((self.data / f"{self.today.tm_year}.dat").read_bytes() == self.year_bytes,
              "the data folder's year file did not stay as it was")
        check((self.data / "Quendar.ini").is_file(), "the data folder's Quendar.ini went")

    # --- helpers ----------------------------------------------------------

    def _window(self, title):
        found = self.x.find(title=title)
        return found[0] if found else None

    def _other_window(self, but_not=None):
        """A mapped top-level window of the program's other than its main window."""
        for w in self.x.windows():
            if w.id != self.window.id and (but_not is None or w.id != but_not.id) \
                    and w.width > 50 and w.height > 30:
                return w
        return None

    def _click(self, component):
        x, y = layout.centre(component)
        xdotool("mousemove", self.window.x + x, self.window.y + y)
        xdotool("click", "1")

    def _answer_box(self, what, but_not=None):
        """The program's message box: its default button, OK, with Enter."""
        box = wait_until(lambda: self._other_window(but_not), what, timeout=60)
        xdotool("mousemove", box.x + box.width // 2, box.y + 5)
        key("Return")
        wait_until(lambda: all(w.id != box.id for w in self.x.windows()),
                   f"{what} to close", timeout=30)

    def _screenshot(self, name):
        self.artifacts.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-window", "root", str(self.artifacts / name)],
                       env=self.wine.env, timeout=30, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def keep(self):
        target = self.artifacts
        self._screenshot("screen.png")
        try:
            windows = "\n".join(repr(w) for w in self.x.windows()) + "\n"
        except Exception as error:  # the display itself may be what went wrong
            windows = f"the display could not be read: {error!r}\n"
        (target / "windows.txt").write_text(windows)
        if self.server:
            (target / "ftp-server.log").write_text(self.server.log.text())
        self.log.flush()
        shutil.copy(self.work / "program.log", target / "program.log")
        if self.data.exists():
            shutil.copytree(self.data, target / "data", dirs_exist_ok=True)

    def stop(self):
        if self.program is not None and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.server:
            self.server.stop()
        self.log.close()
