"""Printing, the PDF and the keys: the listed faults printed through the print
preview to a real CUPS queue, saved as a PDF, and the window's keys typed as
real X input, judged from outside like every other scenario (the PDF read
back with poppler's pdftotext and pdfinfo, the printed PDF found in the
cups-pdf printer's output folder, the server's log, the boxes' texts).

The scenarios join the list of scenarios.py (its @scenario).
"""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from harness import Failure, check, key, type_text, wait_until, xdotool
from scenarios import (DELETE_QUESTION, SAVE_DIALOG_TITLE, UPLOAD_OK, month_heading, read_report,
                       record_line, scenario, serve_ftp, settings_for, short, sort_fault_fields,
                       start_ready)
from scenarios_find import fault, on, open_heading, search_heading

PDF_SAVED = "Данните са записани в PDF файл."
DETAIL_PANEL = "Завеждане на повредата"
# Qt's own titles, in its Bulgarian translation.
PREVIEW_TITLE = "Преглед за печат"
PRINT_DIALOG_TITLE = "Печат"
# The print button of the preview (940 pixels wide), from its top left corner.
PREVIEW_PRINT_BUTTON = (672, 18)


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", str(path), "-"],
                          check=True, capture_output=True, text=True).stdout


def pdf_info_so_far(path):
    """pdfinfo's fields, or none while the PDF is still being written."""
    try:
        return pdf_info(path)
    except subprocess.CalledProcessError:
        return {}


def pdf_info(path):
    out = subprocess.run(["pdfinfo", str(path)], check=True, capture_output=True,
                         text=True).stdout
    return dict(line.split(":", 1) for line in out.splitlines() if ":" in line)


def in_order(text, marks):
    """True when each mark occurs once in the text, in the order given."""
    places = [text.find(mark) for mark in marks]
    return all(text.count(m) == 1 for m in marks) and places == sorted(places) and -1 not in places


def save_pdf(program, ctx, name):
    program.click("Bpdf")
    program.dialog(SAVE_DIALOG_TITLE)
    type_text(str(ctx.export_dir / name))
    key("Return")
    program.answer(PDF_SAVED, "OK", timeout=60)


def check_pdf(path, heading, marks, absent=()):
    check(path.is_file(), f"no PDF at {path}")
    info = pdf_info(path)
    check(info.get("Title", "").strip() == heading, f"the PDF's title is {info.get('Title')!r}")
    size = info.get("Page size", "").split()  # "842 x 595 pts (A4)": A4 landscape
    check(size[-1:] == ["(A4)"] and float(size[0]) > float(size[2]), f"the page is {size!r}")
    text = pdf_text(path)
    pages = [p for p in text.split("\f") if p.strip()]
    count = int(info["Pages"])
    check(len(pages) == count, f"{len(pages)} pages of text in {count} pages")
    for number, page in enumerate(pages, 1):
        check(heading in page, f"page {number} lacks the heading")
        check("Завеждане на повреда" in page and "Отстраняване на повреда" in page,
              f"page {number} lacks the column headings")
        check(f"стр. {number} от {count}" in page, f"page {number} lacks its footer")
    check(in_order(text, marks), f"the PDF does not hold {marks} once each in order:\n{text[:2000]}")
    for mark in absent:
        check(mark not in text, f"the PDF holds {mark!r}, which is not listed")


def marked_year(ctx):
    """Faults of this month and of another one, each with a text of its own."""
    other = ctx.month % 12 + 1
    return [
        fault(on(ctx, 12, ctx.month), "08:00", "Шум по линия Ж1", cause="", side="Техник Петров"),
        fault(on(ctx, 3, ctx.month), "10:00", "Авария захранване Ж2", on(ctx, 3, ctx.month),
              "11:00", "Предпазител", ""),
        fault(on(ctx, 25, ctx.month), "07:30", "Кабел прекъснат Ж3", on(ctx, 26, ctx.month),
              "09:15", "Снаждане", "Централа Юг"),
        fault(on(ctx, 9, other), "22:15", "Бавна връзка Ж4", on(ctx, 9, other), "23:00",
              "Кабел", ""),
    ]


@scenario
def pdf_of_each_listing(ctx):
    ctx.write_settings()
    faults = marked_year(ctx)
    ctx.write_year(faults)
    program = start_ready(ctx)

    # The month, sorted by description.
    program.click_heading(2)
    save_pdf(program, ctx, "month")  # no extension: .pdf is added
    check_pdf(ctx.export_dir / "month.pdf", month_heading(ctx), ["Ж2", "Ж3", "Ж1"], absent=["Ж4"])

    # The whole year.
    program.click_tree_year()
    year_heading = f"Повреди за {ctx.year} г."
    wait_until(lambda: program.showing(year_heading), "the whole year to be listed")
    save_pdf(program, ctx, "year.pdf")
    check_pdf(ctx.export_dir / "year.pdf", year_heading, ["Ж1", "Ж2", "Ж3", "Ж4"])

    # A search.
    program.click("Esearch")
    type_text("кабел")
    heading = search_heading("кабел", 2)
    wait_until(lambda: program.showing(heading), "the search to list its faults")
    save_pdf(program, ctx, "search.pdf")
    check_pdf(ctx.export_dir / "search.pdf", heading, ["Ж3", "Ж4"], absent=["Ж1", "Ж2"])

    # The open faults.
    key("Escape")
    program.choose_open_faults_node()
    wait_until(lambda: program.showing(open_heading()), "the open faults to be listed")
    save_pdf(program, ctx, "open.pdf")
    check_pdf(ctx.export_dir / "open.pdf", open_heading(), ["Ж1"], absent=["Ж2", "Ж3", "Ж4"])

    # The same name again: the question names the file, No keeps it.
    before = (ctx.export_dir / "open.pdf").read_bytes()
    program.click("Bpdf")
    program.dialog(SAVE_DIALOG_TITLE)
    type_text(str(ctx.export_dir / "open"))
    key("Return")
    program.answer('Файлът "open.pdf" вече съществува.\r\nДа бъде ли заменен?', "No")
    check((ctx.export_dir / "open.pdf").read_bytes() == before, "No replaced the file")
    leftovers = sorted(p.name for p in ctx.export_dir.iterdir())
    check(leftovers == ["month.pdf", "open.pdf", "search.pdf", "year.pdf"],
          f"the folder holds {leftovers}")


@scenario
def keys_of_the_window(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    faults = sort_fault_fields(ctx)
    ctx.write_year(faults)
    program = start_ready(ctx)

    # Enter on a row opens it, as a double click does.
    program.click_row(1)
    key("Return")
    wait_until(lambda: program.showing(DETAIL_PANEL), "Enter to open the fault")
    # Delete inside an entry deletes a character and asks nothing.
    program.click("ed_atc")
    key("End", "BackSpace")  # caret at the end, one character less
    key("Home")
    key("Delete")
    wait_until(lambda: program.text_of("ed_atc") == "ехник Петро",
               "Delete to remove the character after the caret")
    check(program.no_box(), "Delete in an entry asked something")
    program.click("btn_close")
    wait_until(lambda: not program.showing(DETAIL_PANEL), "the panel to close")

    # Insert and Ctrl+N open the panel for a new fault.
    for keys in (["Insert"], ["ctrl+n"]):
        program.click_row(1)
        key(*keys)
        wait_until(lambda: program.showing(DETAIL_PANEL), f"{keys[0]} to open the panel")
        check(program.text_of("ed_inDate").endswith(f".{ctx.month:02d}.{ctx.year}"),
              f"{keys[0]} opened no new fault: {program.text_of('ed_inDate')!r}")
        program.click("btn_close")
        wait_until(lambda: not program.showing(DETAIL_PANEL), "the panel to close")

    # Delete on the grid asks, as Изтрий does, and removes the fault.
    program.click_row(2)
    key("Delete")
    program.answer(DELETE_QUESTION, "Yes")
    wait_until(lambda: program.showing("Файлът с данни не е съхранен!"), "the unsaved marker")

    # Ctrl+S saves and delivers. (Without a window manager a closed box leaves
    # the keyboard nowhere: a click on the grid gives it back to the window.)
    program.click_row(1)
    key("ctrl+s")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    expected = b"".join(record_line(f) for f in sorted(
        (f for i, f in enumerate(faults) if i != 1),
        key=lambda f: (f[0][6:10], f[0][3:5], f[0][0:2], f[1])))
    written = ctx.year_file().read_bytes()
    check(written == expected, f"the year file holds {written!r}")
    check("STOR" in server.log.verbs(), f"the server received {short(server.log.commands())}")

    # Ctrl+E exports.
    program.click_row(1)
    key("ctrl+e")
    program.dialog(SAVE_DIALOG_TITLE)
    type_text(str(ctx.export_dir / "keys.xlsx"))
    key("Return")
    program.answer("Данните експортирани успешно.", "OK", timeout=40)
    check((ctx.export_dir / "keys.xlsx").is_file(), "Ctrl+E wrote no report")
    title, rows = read_report(ctx.export_dir / "keys.xlsx")
    check(title == month_heading(ctx), f"the report's title is {title!r}")
    check(len(rows) == len(faults) - 1, f"the report holds {len(rows)} faults")


# --------------------------------------------------------------------------
# A CUPS server of the scenario's own, with cups-pdf as its default queue.

CUPS_PORT = 6310


class CupsServer:
    """cupsd on 127.0.0.1 with a configuration folder of its own and the
    cups-pdf printer as the default queue, writing into `output`."""

    def __init__(self):
        # Outside the scenario's private folder: cupsd's filters run as the
        # user lp, who must reach the spool and the printer's PPD.
        self.base = Path(tempfile.mkdtemp(prefix="qcups-"))
        os.chmod(self.base, 0o755)
        self.output = self.base / "printed"
        self.proc = None
        self.log = self  # what the suite keeps of a server: cupsd's error log

    def text(self):
        log = self.base / "log" / "error_log"
        return log.read_text(errors="replace") if log.exists() else ""

    def start(self):
        if os.geteuid() != 0 or not shutil.which("cupsd") or \
                not Path("/usr/lib/cups/backend/cups-pdf").exists():
            raise Failure("the print scenario needs root, cupsd and cups-pdf")
        # cups-pdf reads its settings from /etc/cups only: the scenario binds its
        # own there, which it may do only in a mount namespace of its own.
        # (The first process of the suite's process namespace has a /proc of its own.)
        if os.getppid() != 0 and \
                os.readlink("/proc/self/ns/mnt") == os.readlink(f"/proc/{os.getppid()}/ns/mnt"):
            raise Failure("the print scenario needs the suite's own mount namespace")
        conf = self.base / "etc"
        for sub in ("etc/ppd", "spool/tmp", "cache", "log", "run"):
            (self.base / sub).mkdir(parents=True, exist_ok=True)
        self.output.mkdir(parents=True, exist_ok=True)
        os.chmod(self.base / "spool", 0o710)
        shutil.chown(self.base / "spool", group="lp")
        for sub in ("cache", "run", "spool/tmp"):
            shutil.chown(self.base / sub, group="lp")
            os.chmod(self.base / sub, 0o770)
        os.chmod(self.output, 0o777)
        (conf / "cupsd.conf").write_text(
            f"Listen 127.0.0.1:{CUPS_PORT}\n"
            "LogLevel warn\n"
            "WebInterface No\n"
            "Browsing Off\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
        (conf / "cups-files.conf").write_text(
            f"ServerRoot {conf}\n"
            f"RequestRoot {self.base / 'spool'}\n"
            f"TempDir {self.base / 'spool/tmp'}\n"
            f"CacheDir {self.base / 'cache'}\n"
            f"StateDir {self.base / 'run'}\n"
            f"ErrorLog {self.base / 'log/error_log'}\n"
            f"AccessLog {self.base / 'log/access_log'}\n"
            f"PageLog {self.base / 'log/page_log'}\n"
            "Sandboxing Relaxed\n"
            "FileDevice Yes\n")
        (conf / "cups-pdf.conf").write_text(
            f"Out {self.output}\nAnonDirName {self.output}\nLabel 0\nUserUMask 0000\n"
            "Grp root\nDecodeHexStrings 1\n")
        env = dict(os.environ, CUPS_SERVERROOT=str(conf))
        self.proc = subprocess.Popen(["cupsd", "-f", "-c", str(conf / "cupsd.conf"),
                                      "-s", str(conf / "cups-files.conf")],
                                     env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.server = f"127.0.0.1:{CUPS_PORT}"
        wait_until(lambda: self._lpstat("-r") and "not running" not in self._lpstat("-r"),
                   "cupsd to answer")
        ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
        if not Path(ppd).exists():
            ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd"
        subprocess.run(["lpadmin", "-h", self.server, "-p", "PDF", "-E", "-v", "cups-pdf:/",
                        "-P", ppd], check=True, capture_output=True)
        subprocess.run(["lpadmin", "-h", self.server, "-d", "PDF"], check=True,
                       capture_output=True)
        subprocess.run(["mount", "--bind", str(conf / "cups-pdf.conf"),
                        "/etc/cups/cups-pdf.conf"], check=True)
        return self

    def _lpstat(self, *args):
        done = subprocess.run(["lpstat", "-h", self.server, *args], capture_output=True,
                              text=True)
        return done.stdout if done.returncode == 0 else ""

    def printed(self):
        return sorted(self.output.rglob("*.pdf"))

    def stop(self):
        subprocess.run(["umount", "/etc/cups/cups-pdf.conf"], capture_output=True)
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        shutil.rmtree(self.base, ignore_errors=True)


@scenario
def print_from_the_preview(ctx):
    cups = ctx.serve(CupsServer())
    # The user's own CUPS client settings name the server, as on a desktop.
    (ctx.home / ".cups").mkdir(exist_ok=True)
    (ctx.home / ".cups" / "client.conf").write_text(f"ServerName {cups.server}\n")
    ctx.write_settings()
    ctx.write_year(marked_year(ctx))
    program = start_ready(ctx)
    program.click_row(1)
    key("ctrl+p")
    preview = program.dialog(f"{PREVIEW_TITLE}: {month_heading(ctx)}")
    # The preview's own print button, the last of its tool bar, asks for the
    # printer; Enter prints on the default one.
    xdotool("mousemove", preview.x + PREVIEW_PRINT_BUTTON[0], preview.y + PREVIEW_PRINT_BUTTON[1],
            "click", 1)
    program.dialog(PRINT_DIALOG_TITLE)
    key("Return")
    wait_until(lambda: cups.printed(), "cups-pdf to write the printed PDF", timeout=60)
    printed = cups.printed()[0]
    # cups-pdf makes its PDF through PostScript and Ghostscript, which keep the
    # pages but not the text's Unicode: the document is known by its page
    # count and by its title, the heading (which cups-pdf writes as UTF-8 bytes
    # taken one by one).
    info = wait_until(lambda: pdf_info_so_far(printed), "the printed PDF to be whole")
    check(info.get("Pages", "").strip() == "1", f"the printed PDF is {info}")
    title = info.get("Title", "").encode("latin-1", "replace").decode("utf-8", "replace")
    check("еди за ме" in title and f"{ctx.year} г." in title,
          f"the printed PDF's title is {title!r}")
