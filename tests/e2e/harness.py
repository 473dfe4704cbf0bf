"""The machinery of the end-to-end suite: a private X display, real input,
Quendar started as a user starts it, and ways to see from outside what it did.

Nothing here reaches into the program. Input goes through the X server
(xdotool); windows are found and closed through the X protocol (python-xlib),
closing as a window manager does with WM_DELETE_WINDOW; box texts are read
through the accessibility interface that a screen reader uses (AT-SPI on the
session's D-Bus), because Qt's own "Ctrl+C copies the box" exists on Windows only.
"""

import os
import shutil
import stat
import subprocess
import sys
import time
import traceback
from pathlib import Path

import Xlib.X
import Xlib.display
import Xlib.error
import Xlib.protocol.event

import layout

# The locale of the users' desktops: every scenario runs the program under it.
USERS_LOCALE = "bg_BG.UTF-8"

MAIN_TITLE = "Програма за отчет на повредите на територията на Велдорин"
APP_TITLE = "Quendar"  # caption of every message box
PASSWORD_TITLE = "Парола за настройките"
SETTINGS_PASSWORD = "Kestrav"

atspi = None  # atspi_reader, imported once the session's bus runs

DEFAULT_TIMEOUT = 20.0
POLL = 0.05
TRACE = os.environ.get("QUENDAR_E2E_TRACE") == "1"
_T0 = time.monotonic()


def trace(text):
    """With QUENDAR_E2E_TRACE=1, tells on stderr what the suite does and when."""
    if TRACE:
        print(f"  {time.monotonic() - _T0:8.2f} {text}", file=sys.stderr, flush=True)


class Failure(AssertionError):
    """A scenario's expectation that did not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, what, timeout=DEFAULT_TIMEOUT):
    """Polls predicate until it gives a true value, which is returned."""
    start = time.monotonic()
    end = start + timeout
    while True:
        value = predicate()
        if value:
            trace(f"waited {time.monotonic() - start:.2f} s for {what}")
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL)


def to1251(text):
    return text.encode("cp1251")


# --------------------------------------------------------------------------
# The session: one X display and one D-Bus session for the whole run.


class Session:
    def __init__(self, base: Path):
        self.base = base
        self.runtime = base / "session-runtime"
        self.runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
        self._procs = []
        self.display_name = None
        self.bus_address = None
        self.x = None

    def start(self):
        self._start_x()
        self._start_bus()
        os.environ["DISPLAY"] = self.display_name
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        self.x = XWindows(self.display_name)
        global atspi
        import atspi_reader  # needs the bus and the display in the environment
        atspi = atspi_reader
        return self

    def _start_x(self):
        read_end, write_end = os.pipe()
        with open(self.base / "xvfb.log", "wb") as log:
            proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_end)
        self._procs.append(proc)
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start (see xvfb.log)")
        self.display_name = ":" + number.decode()
        env = dict(os.environ, DISPLAY=self.display_name)
        # US first (commands and shortcuts), Bulgarian second (typed Cyrillic).
        subprocess.run(["setxkbmap", "-layout", "us,bg"], env=env, check=True)

    def _start_bus(self):
        read_end, write_end = os.pipe()
        env = dict(os.environ, DISPLAY=self.display_name, XDG_RUNTIME_DIR=str(self.runtime),
                   HOME=str(self.base), XDG_CONFIG_HOME=str(self.base / "config"))
        with open(self.base / "dbus.log", "wb") as log:
            proc = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                pass_fds=(write_end,), env=env, stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_end)
        self._procs.append(proc)
        with os.fdopen(read_end, "rb") as pipe:
            address = pipe.readline().strip().decode()
        if not address:
            raise RuntimeError("dbus-daemon did not start (see dbus.log)")
        self.bus_address = address
        # Turn accessibility on, as a desktop does when a screen reader runs.
        subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
             "string:IsEnabled", "variant:boolean:true"],
            env=dict(env, DBUS_SESSION_BUS_ADDRESS=address), check=True,
            stdout=subprocess.DEVNULL, timeout=30)

    def screenshot(self, path: Path):
        subprocess.run(["import", "-display", self.display_name, "-window", "root", str(path)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    def stop(self):
        for proc in reversed(self._procs):
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


# --------------------------------------------------------------------------
# X: the windows that exist, their titles and places; closing one.


class XWindow:
    def __init__(self, wid, title, pid, x, y, width, height):
        self.id, self.title, self.pid = wid, title, pid
        self.x, self.y, self.width, self.height = x, y, width, height

    def __repr__(self):
        return (f"window 0x{self.id:x} {self.title!r} pid {self.pid} "
                f"at {self.x},{self.y} {self.width}x{self.height}")


class XWindows:
    def __init__(self, display_name):
        self.d = Xlib.display.Display(display_name)
        self.root = self.d.screen().root
        self._atom = {}

    def atom(self, name):
        if name not in self._atom:
            self._atom[name] = self.d.intern_atom(name)
        return self._atom[name]

    def _text_property(self, w, name, kind):
        p = w.get_property(self.atom(name), kind, 0, 100000)
        return p.value if p is not None else None

    def windows(self):
        """The mapped top-level windows, bottom of the stack first."""
        found = []
        for w in self.root.query_tree().children:
            try:
                if w.get_attributes().map_state != Xlib.X.IsViewable:
                    continue
                raw = self._text_property(w, "_NET_WM_NAME", self.atom("UTF8_STRING"))
                if raw is None:
                    raw = self._text_property(w, "WM_NAME", Xlib.X.AnyPropertyType) or b""
                title = raw.decode("utf-8", "replace") if isinstance(raw, bytes) else str(raw)
                pid_prop = w.get_property(self.atom("_NET_WM_PID"), Xlib.X.AnyPropertyType, 0, 1)
                pid = pid_prop.value[0] if pid_prop is not None and len(pid_prop.value) else None
                g = w.get_geometry()
                origin = w.translate_coords(self.root, 0, 0)
                found.append(XWindow(w.id, title, pid, -origin.x, -origin.y, g.width, g.height))
            except Xlib.error.XError:
                continue  # gone while we looked
        return found

    def find(self, title=None, pid=None):
        return [w for w in self.windows()
                if (title is None or w.title == title) and (pid is None or w.pid == pid)]

    def close(self, window: XWindow):
        """Asks the window to close, exactly as a window manager's close box does."""
        w = self.d.create_resource_object("window", window.id)
        event = Xlib.protocol.event.ClientMessage(
            window=w, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), Xlib.X.CurrentTime, 0, 0, 0]))
        w.send_event(event, event_mask=Xlib.X.NoEventMask)
        self.d.flush()

    def cover(self, x, y, width, height):
        """Maps a plain window of our own at that place, on top of the others."""
        w = self.root.create_window(x, y, width, height, 0, self.d.screen().root_depth,
                                    background_pixel=self.d.screen().black_pixel)
        w.set_wm_name("cover")
        w.map()
        self.d.sync()
        return w.id


# --------------------------------------------------------------------------
# Input through the X server.


def xdotool(*args):
    trace("xdotool " + " ".join(map(str, args)))
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=60)


def key(*names):
    xdotool("key", "--clearmodifiers", *names)


def focused_window():
    """The X window that has the keyboard, or 0."""
    out = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True,
                         timeout=60)
    return int(out.stdout.strip() or 0) if out.returncode == 0 else 0


def type_text(text):
    """Types text as a user does; Cyrillic through the keyboard's Bulgarian layout."""
    xdotool("type", "--delay", "15", text)


# --------------------------------------------------------------------------
# Message boxes, seen through the accessibility interface.


class Box:
    def __init__(self, window: XWindow, info):
        self.window = window
        self.title = info["title"]
        self.text = info["text"]
        self.buttons = info["buttons"]  # name -> (x, y) screen centre

    def __repr__(self):
        return f"box {self.title!r}: {self.text!r} buttons {list(self.buttons)}"

    def press(self, button):
        check(button in self.buttons, f"the box has no button {button!r}: {self}")
        x, y = self.buttons[button]
        xdotool("mousemove", x, y, "click", "1")


# --------------------------------------------------------------------------
# One program started as a user starts it.


class UserDirs:
    """The folders of one user: home, configuration, runtime and temporary."""
    def __init__(self, base: Path):
        self.home = base / "home"
        self.config = self.home / ".config"
        self.runtime = base / "runtime"
        self.tmp = base / "tmp"
        for p in (self.config, self.tmp):
            p.mkdir(parents=True, exist_ok=True)
        self.runtime.mkdir(mode=0o700, exist_ok=True)


class Program:
    def __init__(self, ctx, args, name, title=MAIN_TITLE, user=None):
        self.ctx = ctx
        self.name = name
        self.title = title
        self.out_path = ctx.logs / f"{name}.stdout"
        self.err_path = ctx.logs / f"{name}.stderr"
        user = user or ctx.user
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "DISPLAY": ctx.session.display_name,
            "DBUS_SESSION_BUS_ADDRESS": ctx.session.bus_address,
            "HOME": str(user.home),
            "XDG_CONFIG_HOME": str(user.config),
            "XDG_RUNTIME_DIR": str(user.runtime),
            "TMPDIR": str(user.tmp),
            "LANG": USERS_LOCALE,
            "LC_ALL": USERS_LOCALE,
            "QT_QPA_PLATFORM": "xcb",
        }
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen(
                [str(ctx.binary), *args], cwd=ctx.data, env=env,
                stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True)
        self.pid = self.proc.pid
        self._main = None

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: not self.running(), f"{self.name} to end", timeout)
        return self.proc.returncode

    def kill(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()

    # --- windows -----------------------------------------------------------

    def main_window(self, timeout=DEFAULT_TIMEOUT):
        def found():
            check(self.running(), f"{self.name} ended (exit code {self.proc.returncode}) "
                                  "before its window appeared")
            ws = self.ctx.x.find(title=self.title, pid=self.pid)
            return ws[0] if ws else None
        self._main = wait_until(found, "the main window", timeout)
        return self._main

    def has_main_window(self):
        return bool(self.ctx.x.find(title=self.title, pid=self.pid))

    def take_focus(self):
        """Gives the main window the keyboard focus, as a window manager does
        with a window it maps. The suite runs without one, and until a click
        or this, Qt does not hold the window for active: keys still reach its
        focused widget, but no shortcut of the window fires."""
        xdotool("windowfocus", "--sync", self.main_window().id)

    def close_main(self):
        self.ctx.x.close(self.main_window())

    def to_front(self):
        """Raises the main window above the others and gives it the keyboard,
        as a window manager does when its window is clicked."""
        window = self.main_window()
        xdotool("windowraise", window.id)
        xdotool("windowfocus", "--sync", window.id)

    # --- boxes -------------------------------------------------------------

    def box(self, timeout=DEFAULT_TIMEOUT):
        """Waits for a message box of this program and reads it."""
        def found():
            check(self.running(), f"{self.name} ended (exit code {self.proc.returncode}) "
                                  "while a box was awaited")
            return self.box_now()
        box = wait_until(found, "a message box", timeout)
        trace(repr(box))
        return box

    def no_box(self):
        return atspi.box(self.pid) is None

    def box_now(self):
        """The box shown at this moment, or None."""
        info = atspi.box(self.pid)
        ws = self.ctx.x.find(title=APP_TITLE, pid=self.pid) if info else []
        return Box(ws[-1], info) if ws else None

    def answer(self, text, button, timeout=DEFAULT_TIMEOUT):
        """Waits for a box, checks its text and presses one of its buttons."""
        box = self.box(timeout)
        check(box.text == text, f"expected the box {text!r}, saw {box}")
        box.press(button)
        self.wait_gone(box)
        return box

    def wait_gone(self, box):
        """Waits until that box's window has gone (another box may follow at once)."""
        wait_until(lambda: not self.running() or all(w.id != box.window.id
                                                     for w in self.ctx.x.windows()),
                   f"the box {box.text!r} to go")

    def dialog(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits for the dialog and for it to have the keyboard: keys typed
        before it has would go to the window below, or nowhere."""
        def found():
            check(self.running(), f"{self.name} ended while the dialog {title!r} was awaited")
            ws = self.ctx.x.find(title=title, pid=self.pid)
            return ws[0] if ws else None
        window = wait_until(found, f"the dialog {title!r}", timeout)
        wait_until(lambda: focused_window() == window.id,
                   f"the dialog {title!r} to have the keyboard", timeout)
        return window

    # --- the user's hands --------------------------------------------------

    def screen_point(self, x, y):
        """A point of the main window's client area on the screen."""
        w = self._main or self.main_window()
        return w.x + x, w.y + y

    def click_at(self, x, y, button=1, count=1):
        sx, sy = self.screen_point(x, y)
        args = ["mousemove", sx, sy, "click"]
        if count > 1:
            args += ["--repeat", count, "--delay", 80]
        xdotool(*args, button)

    def click(self, component, button=1, count=1):
        self.click_at(*layout.centre(component), button=button, count=count)

    def fill(self, component, text):
        """Clicks into an edit, selects what it holds and types the text."""
        self.click(component)
        key("ctrl+a")
        if text:
            type_text(text)
        else:
            key("BackSpace")

    def click_heading(self, column, count=1):
        self.click_at(*layout.grid_heading_centre(column), count=count)

    def click_row(self, row, count=1):
        self.click_at(*layout.grid_cell_centre(row, 1), count=count)

    def click_tree_year(self):
        """Chooses the year node: a click in the tree, then Home. The tree
        opens scrolled so that its last nodes are in view, the year node
        just above its top row."""
        self.click_at(*layout.TREE_FIRST_ITEM_CENTRE)
        key("Home")

    def choose_last_tree_node(self):
        """Chooses the tree's last item, the statistics, with the keyboard, as a
        user does when it is scrolled out of view: a click in the tree, then End."""
        self.click_tree_year()
        key("End")

    def choose_open_faults_node(self):
        """Chooses the node of the open faults, the third from the end
        (above the handover sheet and the statistics)."""
        self.choose_last_tree_node()
        key("Up")
        key("Up")

    def choose_shift_node(self):
        """Chooses the node of the handover sheet, the one above the last."""
        self.choose_last_tree_node()
        key("Up")

    # --- what the accessibility interface shows ----------------------------

    def showing(self, name):
        return atspi.showing(self.pid, name)

    def text_of(self, component):
        """What the edit at a component's place holds, as the screen reader reads it."""
        return atspi.text_at(self.pid, *self.screen_point(*layout.centre(component)))

    def label_text(self, component):
        """The text of the label at a component's place, read near its left end
        (a label sized to its text is sure to cover that much)."""
        left, top, _, height = layout.rect(component)
        return atspi.label_at(self.pid, *self.screen_point(left + 3, top + height // 2))

    def gauge(self):
        """The progress gauge on screen as a function that reads its value
        (None once the gauge is hidden or gone), or None when no gauge shows.
        Found once, the gauge is read again without searching the window, so
        quickly enough to follow a short step."""
        found = atspi.gauge(self.pid)
        return None if found is None else (lambda: atspi.gauge_reading(found))

    def tree_items(self):
        """The texts of the tree's items, in order."""
        return atspi.tree_items(self.pid)

    def grid_rows(self, columns=(1, 2)):
        """The filled rows of the grid, each as the texts of the given columns
        (by default the reported date and time, and the description)."""
        return atspi.grid_rows(self.pid, columns)

    def click_named(self, role, name=None, count=1):
        """Clicks the middle of the component of that role and accessible name
        (a button's text): for windows laid out by the program, not from a table."""
        point = wait_until(lambda: atspi.centre_of(self.pid, role, name),
                           f"the {role} {name!r} on screen")
        args = ["mousemove", *point, "click"]
        if count > 1:
            args += ["--repeat", count, "--delay", 80]
        xdotool(*args, 1)

    def wheel_over(self, role, name=None):
        """Turns the mouse wheel one notch up over the component of that role
        and accessible name, as over a spin box to step its value."""
        point = wait_until(lambda: atspi.centre_of(self.pid, role, name),
                           f"the {role} {name!r} on screen")
        xdotool("mousemove", *point, "click", 4)

    def table_rows(self, number, columns):
        """The rows of the number-th table on screen, each as the texts of the
        given columns."""
        return atspi.table_rows(self.pid, number, columns)


# --------------------------------------------------------------------------
# One scenario's world: folders, programs, servers, artifacts.


class Context:
    def __init__(self, session: Session, binary: Path, base: Path):
        self.session = session
        self.x = session.x
        self.binary = binary
        self.base = base
        self.data = base / "data"          # the program's working directory
        self.user = UserDirs(base)
        self.home = self.user.home
        self.config = self.user.config
        self.runtime = self.user.runtime
        self.tmp = self.user.tmp
        self.logs = base / "logs"
        self.export_dir = base / "reports"
        for p in (self.data, self.logs, self.export_dir):
            p.mkdir(parents=True, exist_ok=True)
        self.programs = []
        self.servers = []
        self.today = time.localtime()

    @property
    def year(self):
        return self.today.tm_year

    @property
    def month(self):
        return self.today.tm_mon

    def start(self, *args, name=None, title=MAIN_TITLE, user=None):
        """user: another user's folders (other_user()); the scenario's own by default."""
        program = Program(self, args, name or f"quendar{len(self.programs) + 1}", title, user)
        self.programs.append(program)
        return program

    def serve(self, server):
        self.servers.append(server.start())
        return server

    # --- files -------------------------------------------------------------

    def year_file(self, suffix=""):
        return self.data / f"{self.year}{suffix}.dat"

    def write_year(self, records, suffix=""):
        """records: lists of eight texts each."""
        data = b"".join(to1251("".join(f + "^" for f in r)) + b"\r\n" for r in records)
        self.year_file(suffix).write_bytes(data)
        return data

    def write_settings(self, host="127.0.0.1", user="", password="", directory="/upload",
                       passive=True, suffix="", section="Поддръжка", tls=None, fingerprint=""):
        """The seven lines of Quendar.ini; with tls given, the protected
        connection's two more: "true"/"false" (or tls itself, when it is text
        typed by hand) and the pinned fingerprint."""
        lines = [host, user, scramble(password), directory, "true" if passive else "false",
                 suffix, section]
        if tls is not None:
            switch = tls if isinstance(tls, str) else "true" if tls else "false"
            lines += [switch, fingerprint]
        data = b"".join(to1251(line) + b"\r\n" for line in lines)
        (self.data / "Quendar.ini").write_bytes(data)
        return data

    def other_user(self, name):
        """The folders of another user of the same data folder, as a second
        duty PC has them: its own home, settings copy and runtime folder (so
        the one-instance rule does not hand its start over to the first)."""
        return UserDirs(self.base / "users" / name)

    def settings_copy(self):
        return self.config / "Kestravon.conf"

    def date(self, day):
        return f"{day:02d}.{self.month:02d}.{self.year}"

    # --- the end of a scenario ---------------------------------------------

    def stop_all(self):
        for program in self.programs:
            program.kill()
        for server in self.servers:
            server.stop()

    def keep_artifacts(self, target: Path, error: BaseException):
        if target.exists():
            shutil.rmtree(target)
        target.mkdir(parents=True)
        (target / "failure.txt").write_text(
            "".join(traceback.format_exception(type(error), error, error.__traceback__)))
        try:
            self.session.screenshot(target / "screen.png")
        except Exception as e:  # the picture is a help, not a must
            (target / "screen.txt").write_text(f"no screenshot: {e}\n")
        lines = [repr(w) for w in self.x.windows()]
        try:
            lines += [f"box of {p.name}: {atspi.box(p.pid)!r}" for p in self.programs]
        except Exception as e:
            lines.append(f"boxes not read: {e}")
        (target / "windows.txt").write_text("\n".join(lines) + "\n")
        for program in self.programs:
            (target / f"{program.name}.status").write_text(f"exit code: {program.proc.poll()}\n")
        _copy_tree(self.logs, target / "output")
        _copy_tree(self.data, target / "workdir")
        _copy_tree(self.home, target / "home")
        _copy_tree(self.export_dir, target / "reports")
        for i, server in enumerate(self.servers):
            (target / f"ftp-server-{i + 1}.log").write_text(server.log.text())


# A file larger than this is noted, not copied: a scenario's sparse file of
# gigabytes would fill the disk.
ARTIFACT_FILE_LIMIT = 256 << 20


def _copy_tree(source: Path, target: Path):
    """Copies regular files only: a named pipe would block the copy."""
    for path in source.rglob("*"):
        status = path.lstat()
        mode = status.st_mode
        if stat.S_ISREG(mode) and status.st_size > ARTIFACT_FILE_LIMIT:
            dest = target / (str(path.relative_to(source)) + ".too-large")
            dest.parent.mkdir(parents=True, exist_ok=True)
            dest.write_text(f"{status.st_size} bytes\n")
        elif stat.S_ISREG(mode):
            dest = target / path.relative_to(source)
            dest.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(path, dest)
        elif not stat.S_ISDIR(mode):
            dest = target / (str(path.relative_to(source)) + ".not-a-regular-file")
            dest.parent.mkdir(parents=True, exist_ok=True)
            dest.write_text(f"mode {oct(mode)}\n")


# --------------------------------------------------------------------------
# The stored form of the FTP password in the settings file: each byte xor-ed
# with a fixed twelve-byte table, as two upper-case hexadecimal digits. The
# settings scenario checks this against what the program itself stores.

SCRAMBLE_TABLE = (0x5A, 0xC3, 0x17, 0x8E, 0x64, 0xB9, 0x2D, 0xF0, 0x41, 0x9B, 0x36, 0xE7)


def scramble(password):
    data = to1251(password)
    return "".join(f"{b ^ SCRAMBLE_TABLE[(k + 1) % 12]:02X}" for k, b in enumerate(data))

