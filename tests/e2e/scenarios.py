"""The user's paths through Quendar, one scenario each.

A scenario gets a Context (harness.py): an empty working directory, home,
configuration and runtime folders of its own. It writes the files a user
would have, starts the program, acts through the X server and judges by what
can be seen from outside: files, what an FTP server received, a report read
back by openpyxl, windows and the texts of boxes.
"""

import io
import os
import re
import stat
import time
import zipfile

import layout
from ftpservers import Certificate, RealServer, ScriptedServer
from harness import (PASSWORD_TITLE, SETTINGS_PASSWORD, check, key, scramble,
                     to1251, trace, type_text, wait_until, xdotool)

ALL = []


def scenario(fn):
    ALL.append((fn.__name__, fn))
    return fn


MONTHS = ("Януари", "Февруари", "Март", "Април", "Май", "Юни", "Юли", "Август",
          "Септември", "Октомври", "Ноември", "Декември")

NOT_CONFIGURED = "Програмата не е настроена за работа.\r\nМоля извършете нужните настройки."
UNSAVED_QUESTION = ("Данните не се съхранени локално и в сървъра.\r\n"
                    "За да го направите, натиснете \"Yes\".")
DELETE_QUESTION = ("Данните за маркираната повреда ще бъдат изтрити.\r\n"
                   "Ако сте съгласни това да стане, натиснете \"Yes\".")
UPLOAD_OK = "Предаването на данните бе осъществено успешно."
UPLOAD_FAILED = "Грешка при предаването на данните - "
CONNECT_FAILED = "Грешка при връзката."
DIRECTORY_FAILED = "Грешка при смяна на директорията."
SAVE_DIALOG_TITLE = "Запазване като"  # Qt's own, in its Bulgarian translation
BAD_IN_DATE = "Датата на завеждане на повредата не е попълнена коректно."
NO_CAUSE = "Не е попълнена причината за повредата."


def month_heading(ctx):
    return f"Повреди за месец {MONTHS[ctx.month - 1]} {ctx.year} г."


def record_line(fields):
    return to1251("".join(f + "^" for f in fields)) + b"\r\n"


def open_settings(program):
    program.click("ImageSet")
    program.dialog(PASSWORD_TITLE)
    type_text(SETTINGS_PASSWORD)
    key("Return")
    wait_until(lambda: program.showing("FTP Setings"), "the settings panel")


def start_ready(ctx, user=None):
    """Starts the program and waits until its window lists this month."""
    program = ctx.start(user=user)
    program.main_window()
    wait_until(lambda: program.showing(month_heading(ctx)), "this month's faults to be listed")
    return program


def serve_ftp(ctx):
    return ctx.serve(RealServer(ctx.base / "ftp"))


def settings_for(server, **overrides):
    values = dict(user=server.USER, password=server.PASSWORD, directory="/upload")
    values.update(overrides)
    return values


def short(value, limit=300):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


def archive_entries(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return {info.filename: z.read(info) for info in z.infolist()}


# --------------------------------------------------------------------------
# Start-up


@scenario
def startup_without_settings_warns(ctx):
    program = ctx.start()
    box = program.answer(NOT_CONFIGURED, "OK")
    check(box.title == "Quendar", f"the warning's title is {box.title!r}")
    program.main_window()
    wait_until(lambda: program.showing(month_heading(ctx)), "this month's faults to be listed")
    program.close_main()
    check(program.wait_exit() == 0, "the program did not end cleanly after its window closed")
    check(not (ctx.data / "Quendar.ini").exists(), "a settings file appeared without a store")


@scenario
def startup_with_settings_is_quiet(ctx):
    ctx.write_settings(user="otchet", password="Parola7")
    program = start_ready(ctx)
    check(program.no_box(), "a box showed although the settings file exists")
    program.close_main()
    check(program.wait_exit() == 0, "the program did not end after its window closed")


@scenario
def startup_from_settings_copy_is_quiet(ctx):
    # A data folder without Quendar.ini takes the settings copy of ~/.config.
    ctx.write_settings(user="otchet", password="Parola7")
    first = start_ready(ctx)
    open_settings(first)
    first.click("BsetSave")
    wait_until(lambda: ctx.settings_copy().exists(), "the settings copy to be written")
    first.close_main()
    first.wait_exit()
    (ctx.data / "Quendar.ini").unlink()
    second = start_ready(ctx)
    check(second.no_box(), "the missing-settings warning showed although a settings copy exists")
    open_settings(second)
    loaded = [second.text_of(name) for name in ("EftpHost", "EftpUser", "EftpDir")]
    check(loaded == ["127.0.0.1", "otchet", "/upload"], f"the settings loaded are {loaded}")


# --------------------------------------------------------------------------
# Editing and saving


@scenario
def add_change_delete_and_save(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    ctx.write_year([
        [ctx.date(3), "09:10", "Отпаднал поток Е1", "", "", "", "Централа Север", ""],
        [ctx.date(8), "16:50", "Прекъснат кабел", "", "", "", "", ""],
    ])
    program = start_ready(ctx)

    # A new fault: the date comes prefilled with the month; the day goes in front.
    program.click("Badd")
    wait_until(lambda: program.text_of("ed_inDate") == f".{ctx.month:02d}.{ctx.year}",
               "the prefilled reported date")
    type_text("05")
    program.fill("ed_inHM", "07:45")
    program.fill("memo_in", "Шум по линия 2-31-07")
    program.fill("ed_atc", "Техник Иванов, 0888 112 233")
    program.click("btn_save")
    wait_until(lambda: not program.showing("Завеждане на повредата"), "the panel to close")

    # Change the first fault: cleared now, with a cause.
    program.click_row(1, count=2)
    wait_until(lambda: program.text_of("ed_inDate") == ctx.date(3), "the first fault to open")
    program.fill("ed_outDate", ctx.date(3))
    program.fill("ed_outHM", "11:20")
    program.fill("memo_out", "Рестарт на платката")
    program.click("btn_save")
    wait_until(lambda: not program.showing("Завеждане на повредата"), "the panel to close")

    # Delete the second fault.
    program.click_row(2)
    program.click("Bdel")
    program.answer(DELETE_QUESTION, "Yes")

    program.click("Bsave")
    program.answer(UPLOAD_OK, "OK", timeout=40)

    expected = (record_line([ctx.date(3), "09:10", "Отпаднал поток Е1", ctx.date(3), "11:20",
                             "Рестарт на платката", "Централа Север", ""])
                + record_line([ctx.date(5), "07:45", "Шум по линия 2-31-07", "", "", "",
                               "Техник Иванов, 0888 112 233", ""]))
    written = ctx.year_file().read_bytes()
    check(written == expected, f"the year file holds {written!r}")
    check(server.log.verbs() == ["USER", "PASS", "TYPE", "CWD", "PASV", "STOR", "QUIT"],
          f"the server received {short(server.log.commands())}")
    check(server.log.commands()[2:4] == ["TYPE I", "CWD /upload"],
          f"the server received {short(server.log.commands())}")
    name = f"{ctx.year}.dat.zip"
    stored = (server.root / "upload" / name).read_bytes()
    check(archive_entries(stored) == {f"{ctx.year}.dat": expected},
          "the stored archive does not hold the year file alone")
    check(not (ctx.data / name).exists(), "the local archive stayed after a good upload")


@scenario
def validation_message_keeps_the_panel(ctx):
    ctx.write_settings()
    program = start_ready(ctx)
    program.click("Badd")
    wait_until(lambda: program.showing("Завеждане на повредата"), "the detail panel")
    program.click("btn_save")  # the reported date is still only ".MM.YYYY"
    box = program.answer(BAD_IN_DATE, "OK")
    check(box.title == "Quendar", f"the message's title is {box.title!r}")
    # A cleared time without a cause is refused too, and nothing is stored.
    program.click("ed_inDate")
    key("Home")
    type_text("02")
    program.fill("ed_inHM", "10:00")
    program.fill("ed_outHM", "12:00")
    program.click("btn_save")
    program.answer(NO_CAUSE, "OK")
    check(program.showing("Завеждане на повредата"), "the panel closed after a refused entry")
    check(program.text_of("ed_outHM") == "12:00", "the refused entry lost what was typed")
    check(not ctx.year_file().exists(), "a year file was written without a save")


# --------------------------------------------------------------------------
# Settings


@scenario
def settings_through_the_password_prompt(ctx):
    ctx.write_settings(host="", directory="", passive=False, section="")
    data = one_fault(ctx)
    program = start_ready(ctx)

    # A wrong password shows nothing.
    program.click("ImageSet")
    program.dialog(PASSWORD_TITLE)
    type_text("kestrav")
    key("Return")
    wait_until(lambda: not ctx.x.find(title=PASSWORD_TITLE), "the prompt to close")
    check(not program.showing("FTP Setings"), "a wrong password opened the settings")

    # The right password, but the prompt closed by its close box: nothing either.
    program.click("ImageSet")
    prompt = program.dialog(PASSWORD_TITLE)
    type_text(SETTINGS_PASSWORD)
    ctx.x.close(prompt)
    wait_until(lambda: not ctx.x.find(title=PASSWORD_TITLE), "the prompt to close")
    check(not program.showing("FTP Setings"), "the prompt's close box opened the settings")

    open_settings(program)
    program.fill("EftpHost", "127.0.0.1")
    program.fill("EftpUser", "otchet")
    program.fill("EftpPass", "Парола7")
    program.fill("EftpDir", "upload")
    program.click("ChBftpPassMode")
    program.fill("EfileSuffix", "abc")
    program.fill("Esection", "Поддръжка")
    program.click("BsetSave")
    wait_until(lambda: not program.showing("FTP Setings"), "the settings panel to close")

    values = ["127.0.0.1", "otchet", scramble("Парола7"), "/upload", "true", "abc", "Поддръжка"]
    expected = b"".join(to1251(line) + b"\r\n" for line in values)
    written = (ctx.data / "Quendar.ini").read_bytes()
    check(written == expected, f"Quendar.ini holds {written!r}, expected {expected!r}")
    # The copy in the configuration folder holds the same seven values, "0" to "6".
    copy = ctx.settings_copy().read_text("utf-8")
    pairs = dict(line.split("=", 1) for line in copy.splitlines() if "=" in line)
    check([pairs.get(str(i)) for i in range(7)] == values, f"the settings copy holds {copy!r}")

    # The settings are in force at once: the year is saved under the new suffix
    # (no server listens, so the upload fails and the archive stays).
    program.click("Bsave")
    program.answer(CONNECT_FAILED, "OK")
    check(ctx.year_file("abc").read_bytes() == data, "the year was not saved under the suffix")
    check((ctx.data / f"{ctx.year}abc.dat.zip").exists(), "no archive under the suffix")


# --------------------------------------------------------------------------
# Upload


def one_fault(ctx):
    return ctx.write_year([[ctx.date(2), "07:45", "Шум по линия", "", "", "", "", ""]])


def save_and_read_box(ctx, timeout=40):
    program = start_ready(ctx)
    program.click("Bsave")
    return program, program.box(timeout)


def failure_code(box):
    check(box.text.startswith(UPLOAD_FAILED), f"expected an upload failure, saw {box}")
    code = box.text[len(UPLOAD_FAILED):]
    check(code.isdigit() and not 200 <= int(code) <= 299,
          f"the failure names the code {code!r}, which is no failure code")
    return int(code)


def archive_name(ctx):
    return f"{ctx.year}.dat.zip"


@scenario
def upload_passive(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server, passive=True))
    data = one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check(box.text == UPLOAD_OK, f"expected success, saw {box}")
    box.press("OK")
    check(server.log.verbs() == ["USER", "PASS", "TYPE", "CWD", "PASV", "STOR", "QUIT"],
          f"the server received {short(server.log.commands())}")
    check(server.log.commands()[5] == f"STOR {archive_name(ctx)}",
          f"the server received {short(server.log.commands())}")
    stored = (server.root / "upload" / archive_name(ctx)).read_bytes()
    check(archive_entries(stored) == {f"{ctx.year}.dat": data}, "the archive stored is wrong")
    wait_until(lambda: not (ctx.data / archive_name(ctx)).exists(), "the local archive to go")


@scenario
def upload_active(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server, passive=False))
    data = one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check(box.text == UPLOAD_OK, f"expected success, saw {box}")
    check(server.log.verbs() == ["USER", "PASS", "TYPE", "CWD", "PORT", "STOR", "QUIT"],
          f"the server received {short(server.log.commands())}")
    check(server.log.commands()[4].startswith("PORT 127,0,0,1,"),
          f"the server received {short(server.log.commands())}")
    stored = (server.root / "upload" / archive_name(ctx)).read_bytes()
    check(archive_entries(stored) == {f"{ctx.year}.dat": data}, "the archive stored is wrong")


@scenario
def upload_refused_login(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server, password="wrong"))
    one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check(box.text == CONNECT_FAILED, f"expected the connection error, saw {box}")
    check(server.log.verbs()[:2] == ["USER", "PASS"] and "STOR" not in server.log.verbs(),
          f"the server received {short(server.log.commands())}")
    check((ctx.data / archive_name(ctx)).exists(), "the archive was not kept")


@scenario
def upload_refused_directory(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server, directory="/missing"))
    one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check(box.text == DIRECTORY_FAILED, f"expected the directory error, saw {box}")
    check(server.log.commands()[2:] == ["TYPE I", "CWD /missing"],
          f"the server received {short(server.log.commands())}")
    check((ctx.data / archive_name(ctx)).exists(), "the archive was not kept")


@scenario
def upload_refused_stor(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server, user=server.READER, password=server.READER_PASSWORD))
    one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check(box.text == UPLOAD_FAILED + "550", f"expected the refused store, saw {box}")
    check("STOR" in server.log.verbs() and server.log.verbs()[-1] == "QUIT",
          f"the server received {short(server.log.commands())}")
    check((ctx.data / archive_name(ctx)).exists(), "the archive was not kept")


def broken_server(ctx, fault):
    server = ctx.serve(ScriptedServer(ctx.base / "ftp", fault))
    ctx.write_settings(user="otchet", password="Parola7", directory="/upload")
    one_fault(ctx)
    program, box = save_and_read_box(ctx)
    failure_code(box)
    check((ctx.data / archive_name(ctx)).exists(), "the archive was deleted after a failure")
    return server


@scenario
def upload_garbage_reply_at_pasv(ctx):
    server = broken_server(ctx, "pasv_garbage")
    check("STOR" not in server.log.verbs(), f"the server received {short(server.log.commands())}")


@scenario
def upload_endless_reply_at_pasv(ctx):
    server = broken_server(ctx, "pasv_flood")
    check("STOR" not in server.log.verbs(), f"the server received {short(server.log.commands())}")


@scenario
def upload_connection_dropped_at_pasv(ctx):
    broken_server(ctx, "pasv_drop")


@scenario
def upload_connection_dropped_after_cwd(ctx):
    broken_server(ctx, "cwd_drop")


@scenario
def upload_garbage_reply_at_stor(ctx):
    server = broken_server(ctx, "stor_garbage")
    check("STOR" in server.log.verbs(), f"the server received {short(server.log.commands())}")


# --------------------------------------------------------------------------
# Upload over TLS (Quendar.ini's lines 8 and 9)


def tls_server(ctx, certificate=None, folder="ftp"):
    certificate = certificate or Certificate(ctx.base / "certificates", "server")
    return ctx.serve(RealServer(ctx.base / folder, certificate)), certificate


def check_upload_over_tls(ctx, server, data, passive):
    """The login and the archive went inside TLS, and the archive arrived whole."""
    wait_until(lambda: "QUIT" in server.log.verbs(), "QUIT to reach the server")
    commands = server.log.commands()
    data_command = "PASV" if passive else "PORT 127,0,0,1,"
    check(commands[:7] == ["AUTH TLS", f"USER {server.USER}", "PASS ****", "PBSZ 0", "PROT P",
                           "TYPE I", "CWD /upload"]
          and len(commands) == 10 and commands[7].startswith(data_command)
          and commands[8:] == [f"STOR {archive_name(ctx)}", "QUIT"],
          f"the server received {short(commands)}")
    check(server.log.in_clear() == ["AUTH TLS"],
          f"the server received in clear {short(server.log.in_clear())}")
    check(server.data_in_tls == 1, f"{server.data_in_tls} data connections in TLS, not one")
    stored = (server.root / "upload" / archive_name(ctx)).read_bytes()
    check(archive_entries(stored) == {f"{ctx.year}.dat": data}, "the archive stored is wrong")
    wait_until(lambda: not (ctx.data / archive_name(ctx)).exists(), "the local archive to go")


def upload_over_tls(ctx, passive):
    server, certificate = tls_server(ctx)
    ctx.write_settings(**settings_for(server, passive=passive, tls=True,
                                      fingerprint=certificate.pinned))
    data = one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check(box.text == UPLOAD_OK, f"expected success, saw {box}")
    box.press("OK")
    check_upload_over_tls(ctx, server, data, passive)


@scenario
def upload_over_tls_passive(ctx):
    upload_over_tls(ctx, passive=True)


@scenario
def upload_over_tls_active(ctx):
    upload_over_tls(ctx, passive=False)


@scenario
def upload_over_tls_set_in_the_panel(ctx):
    # A unit's seven-line settings; the administrator turns TLS on in the panel
    # and pins the fingerprint as openssl prints it, colons and all.
    server, certificate = tls_server(ctx)
    seven = ctx.write_settings(**settings_for(server, passive=True))
    data = one_fault(ctx)
    program = start_ready(ctx)
    open_settings(program)
    program.click("ChBftpTls")
    program.fill("EftpFingerprint", certificate.fingerprint)
    program.click("BsetSave")
    wait_until(lambda: not program.showing("FTP Setings"), "the settings panel to close")

    expected = seven + b"true\r\n" + certificate.pinned.encode("ascii") + b"\r\n"
    written = (ctx.data / "Quendar.ini").read_bytes()
    check(written == expected, f"Quendar.ini holds {written!r}, expected {expected!r}")
    copy = ctx.settings_copy().read_text("utf-8")
    pairs = dict(line.split("=", 1) for line in copy.splitlines() if "=" in line)
    check([pairs.get("7"), pairs.get("8")] == ["true", certificate.pinned],
          f"the settings copy holds {copy!r}")

    program.click("Bsave")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    check_upload_over_tls(ctx, server, data, passive=True)


@scenario
def upload_over_tls_refuses_another_certificate(ctx):
    server, offered = tls_server(ctx)
    pinned = Certificate(ctx.base / "certificates", "pinned")
    ctx.write_settings(**settings_for(server, tls=True, fingerprint=pinned.pinned))
    data = one_fault(ctx)
    program, box = save_and_read_box(ctx)
    lines = box.text.split("\r\n")
    check(lines[0] == CONNECT_FAILED and len(lines) > 2, f"expected the connection error, saw {box}")
    check(lines[-1] == offered.fingerprint and pinned.fingerprint not in box.text,
          f"the box does not end with the offered fingerprint {offered.fingerprint}: {box}")
    check(server.log.commands() == ["AUTH TLS"],
          f"the server received {short(server.log.commands())}")
    check((ctx.data / archive_name(ctx)).exists(), "the archive was not kept")
    box.press("OK")
    program.wait_gone(box)

    # The window goes on working: with the pinned certificate's server in
    # place, the next save delivers.
    server.stop()
    good, _ = tls_server(ctx, pinned, folder="ftp-pinned")
    program.click("Bsave")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    check_upload_over_tls(ctx, good, data, passive=True)


@scenario
def upload_over_tls_refused_by_a_plain_server(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server, tls=True))
    one_fault(ctx)
    program, box = save_and_read_box(ctx)
    reply = server.log.reply_to("AUTH TLS") or ""
    code = reply[:3]
    check(code.isdigit() and not code.startswith(("2", "3")), f"the server answered {reply!r}")
    check(box.text.startswith(CONNECT_FAILED) and re.search(rf"\b{code}\b", box.text),
          f"expected the connection error with the code {code}, saw {box}")
    check(server.log.commands() == ["AUTH TLS"],
          f"the server received {short(server.log.commands())}")
    check((ctx.data / archive_name(ctx)).exists(), "the archive was not kept")


def upload_with_hand_edited_tls_on(ctx, switch):
    # Line 8 typed by hand, with a valid pin on line 9: TLS is on, and a plain
    # server hears nothing but AUTH TLS, never the user name or the password.
    server = serve_ftp(ctx)
    pin = Certificate(ctx.base / "certificates", "pinned").pinned
    ctx.write_settings(**settings_for(server, tls=switch, fingerprint=pin))
    one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check(box.text.startswith(CONNECT_FAILED), f"expected the connection error, saw {box}")
    check(server.log.commands() == ["AUTH TLS"],
          f"the server received {short(server.log.commands())}")
    check((ctx.data / archive_name(ctx)).exists(), "the archive was not kept")


@scenario
def upload_with_tls_typed_in_capitals_is_never_in_clear(ctx):
    upload_with_hand_edited_tls_on(ctx, "TRUE")


@scenario
def upload_with_tls_typed_with_a_trailing_blank_is_never_in_clear(ctx):
    upload_with_hand_edited_tls_on(ctx, "true ")


@scenario
def upload_with_an_unreadable_tls_setting_is_refused_before_connecting(ctx):
    server = serve_ftp(ctx)
    pin = Certificate(ctx.base / "certificates", "pinned").pinned
    ctx.write_settings(**settings_for(server, tls="yes", fingerprint=pin))
    data = one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check("„Защитена връзка (TLS)“" in box.text and "„yes“" in box.text,
          f"expected a refusal naming the TLS setting and its value, saw {box}")
    box.press("OK")
    program.wait_gone(box)
    check(server.log.text().strip() == "", f"the server was reached: {short(server.log.text())}")
    check(ctx.year_file().read_bytes() == data, "the year file was not saved")


# --------------------------------------------------------------------------
# Report


def read_report(path):
    import openpyxl
    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = []
    for r in range(4, sheet.max_row + 1):
        values = [sheet.cell(row=r, column=c).value or "" for c in range(1, 8)]
        if any(values):
            rows.append(values)
    return sheet["A1"].value, rows


def streamed_report(path):
    """The title, the first data row and the count of data rows of a report
    read by openpyxl in its streaming mode."""
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        title, first, count = None, None, 0
        for r, values in enumerate(book.worksheets[0].iter_rows(max_col=7, values_only=True), 1):
            if r == 1:
                title = values[0]
            elif r >= 4 and any(values):
                first = first or values
                count += 1
        return title, first, count
    finally:
        book.close()


def export_as(program, ctx, name):
    program.click("Bexport")
    dialog = program.dialog(SAVE_DIALOG_TITLE)
    type_text(str(ctx.export_dir / name))
    key("Return")
    program.answer("Данните експортирани успешно.", "OK", timeout=40)
    return dialog


def report_row(fields):
    """The report's columns A to G for a fault's eight fields."""
    return [fields[0], fields[1], fields[2], fields[6], fields[3], fields[4], fields[5]]


SORT_FAULTS = [
    # reported date (day), time, description, cleared date (day), time, cause, opposite side
    (12, "08:00", "Шум по линия", None, "", "", "Техник Петров"),
    (3, "10:00", "Авария захранване", 3, "11:00", "Предпазител", ""),
    (25, "07:30", "Кабел прекъснат", 26, "09:15", "Снаждане", "Централа Юг"),
    (7, "22:15", "Бавна връзка", None, "", "", ""),
]


def sort_fault_fields(ctx, month=None):
    faults = []
    for day, time, text, cleared, ctime, cause, side in SORT_FAULTS:
        date = ctx.date(day) if month is None else f"{day:02d}.{month:02d}.{ctx.year}"
        cdate = "" if cleared is None else (
            ctx.date(cleared) if month is None else f"{cleared:02d}.{month:02d}.{ctx.year}")
        faults.append([date, time, text, cdate, ctime, cause, side, ""])
    return faults


@scenario
def export_month_after_heading_sort(ctx):
    ctx.write_settings()
    faults = sort_fault_fields(ctx)
    ctx.write_year(faults)
    program = start_ready(ctx)
    program.click_heading(2)  # "Описание на повредата"
    export_as(program, ctx, "month.xlsx")
    title, rows = read_report(ctx.export_dir / "month.xlsx")
    check(title == month_heading(ctx), f"the report's title is {title!r}")
    expected = [report_row(f) for f in sorted(faults, key=lambda f: f[2])]
    check(rows == expected, f"the report's rows are {rows}, expected {expected}")



YEAR_FAULTS = [  # (day, month, time, description)
    (12, 2, "08:00", "Шум по линия"),
    (3, 5, "10:00", "Авария захранване"),
    (25, 1, "07:30", "Кабел прекъснат"),
    (7, 5, "22:15", "Бавна връзка"),
]


@scenario
def export_year_after_heading_sort(ctx):
    ctx.write_settings()
    faults = [[f"{d:02d}.{m:02d}.{ctx.year}", t, text, "", "", "", "", ""]
              for d, m, t, text in YEAR_FAULTS]
    ctx.write_year(faults)
    program = start_ready(ctx)
    program.click_tree_year()
    year_heading = f"Повреди за {ctx.year} г."
    wait_until(lambda: program.showing(year_heading), "the whole year to be listed")
    program.click_heading(1)  # "Време Откриване": calendar order
    export_as(program, ctx, "year.xlsx")
    title, rows = read_report(ctx.export_dir / "year.xlsx")
    check(title == year_heading, f"the report's title is {title!r}")
    calendar = sorted(faults, key=lambda f: (f[0][3:5], f[0][:2], f[1]))
    expected = [report_row(f) for f in calendar]
    check(rows == expected, f"the report's rows are {rows}, expected {expected}")


LONG_EXPORT_FAULTS = 500000


@scenario
def long_export_keeps_the_window_answering(ctx):
    """A year of 500,000 faults exported: while the report is written the
    window answers (a frozen one answers nothing, not even the screen
    reader, and a gauge repainted only at the end shows no value between its
    ends), its gauge shows the rows written so far, and its close box waits
    for the export. The year is large enough for the export to outlast
    several readings of the gauge through the screen reader's interface,
    even on a loaded machine."""
    ctx.write_settings()
    texts = ["Кабел прекъснат при ремонт на улицата", "Шум по линия", "Авария захранване"]
    faults = [[f"{1 + i % 28:02d}.{1 + i % 12:02d}.{ctx.year}", f"{i % 24:02d}:{i % 60:02d}",
               f"{texts[i % 3]} {i}", "", "", "", "", "Техник Петров"] for i in range(LONG_EXPORT_FAULTS)]
    ctx.write_year(faults)
    program = start_ready(ctx)
    program.click_tree_year()
    wait_until(lambda: program.showing(f"Повреди за {ctx.year} г."), "the whole year listed",
               timeout=120)
    program.click("Bexport")
    program.dialog(SAVE_DIALOG_TITLE)
    type_text(str(ctx.export_dir / "year.xlsx"))
    key("Return")

    read_gauge = wait_until(program.gauge, "the export's gauge")
    shown = []
    end = time.monotonic() + 180
    value = read_gauge()
    while value is not None and value < 100:
        check(time.monotonic() < end, f"the export still ran after 180 s, gauge at {value}")
        if value > 0 and value not in shown:
            shown.append(value)
            if len(shown) == 1:
                program.close_main()  # the close box while the report is written
        time.sleep(0.01)
        value = read_gauge()
    program.answer("Данните експортирани успешно.", "OK")
    trace(f"the gauge showed {len(shown)} values between its ends")
    check(shown, "the gauge showed no value between its ends while the report was written")
    check(program.running() and program.has_main_window(),
          "the close box during the export ended the program")
    with zipfile.ZipFile(ctx.export_dir / "year.xlsx") as report:
        sheet = report.read("xl/worksheets/sheet1.xml")
    rows = sheet.count(b"<row ")
    check(rows == LONG_EXPORT_FAULTS + 4,
          f"the report has {rows} rows, expected the {LONG_EXPORT_FAULTS:,} faults and 4")
    # openpyxl reads it too, row by row (a whole load of so many would take
    # minutes): the title, every fault, the first one as written.
    title, first, count = streamed_report(ctx.export_dir / "year.xlsx")
    check(title == f"Повреди за {ctx.year} г.", f"the report's title is {title!r}")
    check(count == LONG_EXPORT_FAULTS, f"openpyxl read {count:,} faults")
    check(first is not None and first[2].startswith(texts[0]), f"the first fault reads {first}")


EXPORT_WHILE_UPLOADING = ("Предаването на данните в сървъра още не е завършило. "
                          "Експортирайте, когато то приключи.")


@scenario
def save_then_export_at_once(ctx):
    """Запази, then Експорт while the upload still runs: the export waits for
    its turn with a word, the upload ends and is told, then the export runs.
    One progress box at a time, and none is left behind."""
    server = ctx.serve(ScriptedServer(ctx.base / "ftp", "cwd_held"))
    ctx.write_settings(user="otchet", password="Parola7", directory="/upload")
    fields = [ctx.date(2), "07:45", "Шум по линия", "", "", "", "", ""]
    data = ctx.write_year([fields])
    program = start_ready(ctx)
    program.click("Bsave")
    wait_until(lambda: "CWD" in server.log.verbs(), "the upload to reach CWD")
    program.click("Bexport")
    program.answer(EXPORT_WHILE_UPLOADING, "OK")
    check(program.no_box(), "a second box is open after the refusal")
    server.release()
    program.answer(UPLOAD_OK, "OK", timeout=40)
    check(archive_entries(server.stored) == {f"{ctx.year}.dat": data},
          "the archive stored is wrong")
    wait_until(lambda: program.gauge() is None, "the upload's progress box to go")
    export_as(program, ctx, "after.xlsx")
    title, rows = read_report(ctx.export_dir / "after.xlsx")
    check(title == month_heading(ctx), f"the report's title is {title!r}")
    check(rows == [report_row(fields)], f"the report's rows are {rows}")
    wait_until(lambda: program.gauge() is None, "the export's progress box to go")
    check(program.no_box(), "a box was left open")


@scenario
def report_name_with_a_dot_gets_xlsx(ctx):
    ctx.write_settings()
    faults = sort_fault_fields(ctx)
    ctx.write_year(faults)
    program = start_ready(ctx)
    name = f"Повреди 03.{ctx.year}"
    export_as(program, ctx, name)
    written = sorted(p.name for p in ctx.export_dir.iterdir())
    check(written == [name + ".xlsx"], f"the report was written as {written}")
    title, rows = read_report(ctx.export_dir / (name + ".xlsx"))
    check(rows == [report_row(f) for f in faults], f"the report's rows are {rows}")


@scenario
def heading_double_click_opens_the_first_sorted_fault(ctx):
    ctx.write_settings()
    ctx.write_year(sort_fault_fields(ctx))
    program = start_ready(ctx)
    program.click_heading(2, count=2)  # sorts by description, then opens row 1
    # Something visible after the double click in the event queue: the year listed.
    program.click_tree_year()
    wait_until(lambda: program.showing(f"Повреди за {ctx.year} г."), "the whole year listed")
    check(program.showing("Завеждане на повредата"), "the double click opened no fault")
    first = min(sort_fault_fields(ctx), key=lambda f: f[2])
    opened = program.text_of("ed_inDate")
    check(opened == first[0], f"the panel holds the fault of {opened}, not the first sorted "
                              f"one ({first[0]}, {first[2]})")


# --------------------------------------------------------------------------
# The year selector


@scenario
def year_selector_opens_a_year_unless_unsaved(ctx):
    ctx.write_settings()
    one_fault(ctx)
    next_year = ctx.year + 1
    (ctx.data / f"{next_year}.dat").write_bytes(
        record_line([f"01.{ctx.month:02d}.{next_year}", "06:00", "Следваща година", "", "", "",
                     "", ""]))
    program = start_ready(ctx)
    program.click_at(*layout.spin_up_centre("SEyear"))
    next_heading = f"Повреди за месец {MONTHS[ctx.month - 1]} {next_year} г."
    wait_until(lambda: program.showing(next_heading), f"the year {next_year} to open")
    program.click_at(*layout.spin_down_centre("SEyear"))
    wait_until(lambda: program.showing(month_heading(ctx)), f"the year {ctx.year} to open again")
    add_fault(program, ctx, 9, "13:30", "Нова повреда")
    # Unsaved: the selector is locked and "Отвори" refuses.
    program.click_at(*layout.spin_up_centre("SEyear"))
    program.click("Bopen")
    program.answer("Преди да отворите данните за друга година, съхранете тези за текущата.",
                   "OK")
    check(program.showing(month_heading(ctx)), "another year opened over unsaved data")


# --------------------------------------------------------------------------
# Closing with unsaved data


def type_new_fault(program, ctx, day, time, text):
    """Opens the detail panel on a new fault and types its day, time and text."""
    program.click("Badd")
    wait_until(lambda: program.text_of("ed_inDate") == f".{ctx.month:02d}.{ctx.year}",
               "the prefilled reported date")
    type_text(f"{day:02d}")
    program.fill("ed_inHM", time)
    program.fill("memo_in", text)


def add_fault(program, ctx, day, time, text):
    type_new_fault(program, ctx, day, time, text)
    program.click("btn_save")
    wait_until(lambda: program.showing("Файлът с данни не е съхранен!"), "the unsaved marker")


def unsaved_world(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    before = one_fault(ctx)
    program = start_ready(ctx)
    add_fault(program, ctx, 9, "13:30", "Нова повреда")
    return server, before, program


def with_new_fault(ctx):
    return (record_line([ctx.date(2), "07:45", "Шум по линия", "", "", "", "", ""])
            + record_line([ctx.date(9), "13:30", "Нова повреда", "", "", "", "", ""]))


@scenario
def close_unsaved_answered_yes_saves_and_stays(ctx):
    server, before, program = unsaved_world(ctx)
    program.close_main()
    program.answer(UNSAVED_QUESTION, "Yes")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    check(program.has_main_window(), "the window closed although the answer was Yes")
    check(ctx.year_file().read_bytes() == with_new_fault(ctx), "the year was not saved")
    program.close_main()
    check(program.wait_exit() == 0, "the saved program did not close")


@scenario
def close_unsaved_answered_no_ends_without_saving(ctx):
    server, before, program = unsaved_world(ctx)
    program.close_main()
    program.answer(UNSAVED_QUESTION, "No")
    check(program.wait_exit() == 0, "the program did not end after No")
    check(ctx.year_file().read_bytes() == before, "the year file changed although No was chosen")
    check(server.log.commands() == [], "something was uploaded although No was chosen")


@scenario
def close_unsaved_question_closed_by_its_close_box_keeps_all(ctx):
    server, before, program = unsaved_world(ctx)
    program.close_main()
    box = program.box()
    check(box.text == UNSAVED_QUESTION, f"expected the unsaved question, saw {box}")
    ctx.x.close(box.window)
    program.wait_gone(box)
    check(program.running() and program.has_main_window(),
          "closing the question by its close box ended the program")
    check(ctx.year_file().read_bytes() == before, "the close box saved the year")
    # The fault is still there: the next close asks again, and Yes saves it.
    program.close_main()
    program.answer(UNSAVED_QUESTION, "Yes")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    check(ctx.year_file().read_bytes() == with_new_fault(ctx), "the kept fault was not saved")


TYPED_ENTRY_QUESTION = ("Повредата в панела не е запазена.\r\nЗа да я запазите, натиснете "
                        "\"Yes\".")


def typed_entry_world(ctx):
    """A saved year of one fault and the detail panel open on a new fault
    with its time and text typed, nothing stored yet."""
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    before = one_fault(ctx)
    program = start_ready(ctx)
    type_new_fault(program, ctx, 9, "13:30", "Нова повреда")
    return server, before, program


@scenario
def close_with_a_typed_entry_answered_yes_stores_it_then_asks_about_the_year(ctx):
    server, before, program = typed_entry_world(ctx)
    program.close_main()
    program.answer(TYPED_ENTRY_QUESTION, "Yes")
    program.answer(UNSAVED_QUESTION, "Yes")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    check(ctx.year_file().read_bytes() == with_new_fault(ctx), "the typed fault was not saved")
    program.close_main()
    check(program.wait_exit() == 0, "the saved program did not close")


@scenario
def close_with_a_typed_entry_answered_no_drops_it(ctx):
    server, before, program = typed_entry_world(ctx)
    program.close_main()
    program.answer(TYPED_ENTRY_QUESTION, "No")
    check(program.wait_exit() == 0, "the program did not end after No")
    check(ctx.year_file().read_bytes() == before, "the year file changed although No was chosen")
    check(server.log.commands() == [], "something was uploaded although No was chosen")


@scenario
def close_with_a_typed_entry_question_closed_by_its_close_box_keeps_all(ctx):
    server, before, program = typed_entry_world(ctx)
    program.close_main()
    box = program.box()
    check(box.text == TYPED_ENTRY_QUESTION, f"expected the typed entry question, saw {box}")
    ctx.x.close(box.window)
    program.wait_gone(box)
    check(program.running() and program.has_main_window(),
          "closing the question by its close box ended the program")
    check(program.showing("Завеждане на повредата"), "the detail panel is gone")
    check(program.text_of("ed_inHM") == "13:30", "the typed entry was lost")
    check(ctx.year_file().read_bytes() == before, "the close box saved something")


@scenario
def close_with_an_untouched_panel_asks_nothing(ctx):
    ctx.write_settings()
    one_fault(ctx)
    program = start_ready(ctx)
    program.click("Badd")
    wait_until(lambda: program.showing("Завеждане на повредата"), "the detail panel")
    program.close_main()
    check(program.wait_exit() == 0, "the program did not end with an untouched panel")


# --------------------------------------------------------------------------
# Saving an emptied year; a year file changed by another program


UNSAVED_MARKER = "Файлът с данни не е съхранен!"


def merge_notice(ctx, kept):
    return (f"Файлът „{ctx.year}.dat“ е бил променен от друга програма, след като е отворен "
            f"тук.\r\nДанните от двете копия са обединени. Запазени повреди от другото "
            f"копие: {kept}.")


def closes_without_asking(program):
    program.close_main()
    wait_until(lambda: not program.running() or program.box_now() is not None,
               "the program to end or ask")
    check(not program.running(), f"closing asked {program.box_now()}")
    check(program.proc.returncode == 0, f"the program ended with {program.proc.returncode}")


@scenario
def deleting_the_only_fault_saves_and_delivers_an_empty_year(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    one_fault(ctx)
    program = start_ready(ctx)
    program.click_row(1)
    program.click("Bdel")
    program.answer(DELETE_QUESTION, "Yes")
    wait_until(lambda: program.showing(UNSAVED_MARKER), "the unsaved marker")

    program.click("Bsave")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    written = ctx.year_file().read_bytes()
    check(written == b"", f"the year file holds {written!r}")
    stored = (server.root / "upload" / archive_name(ctx)).read_bytes()
    check(archive_entries(stored) == {f"{ctx.year}.dat": b""},
          "the stored archive does not hold the empty year file alone")
    check(not program.showing(UNSAVED_MARKER), "the unsaved marker stayed after the save")
    closes_without_asking(program)

    # The next start opens the year empty: the deleted fault does not come back.
    again = start_ready(ctx)
    check(again.grid_rows() == [], f"the year reopened with {again.grid_rows()}")


@scenario
def save_merges_a_year_file_changed_by_another_program(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    one_fault(ctx)
    program = start_ready(ctx)
    add_fault(program, ctx, 9, "13:30", "Нова повреда")
    # Meanwhile a second duty PC, using the same data folder, saves a fault of its own.
    theirs = record_line([ctx.date(5), "22:10", "Авария в захранването", "", "", "",
                          "Дежурен Петров", ""])
    ctx.year_file().write_bytes(ctx.year_file().read_bytes() + theirs)

    program.click("Bsave")
    program.answer(merge_notice(ctx, 1), "OK")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    expected = (record_line([ctx.date(2), "07:45", "Шум по линия", "", "", "", "", ""])
                + theirs
                + record_line([ctx.date(9), "13:30", "Нова повреда", "", "", "", "", ""]))
    written = ctx.year_file().read_bytes()
    check(written == expected, f"the year file holds {written!r}")
    stored = (server.root / "upload" / archive_name(ctx)).read_bytes()
    check(archive_entries(stored) == {f"{ctx.year}.dat": expected},
          "the stored archive does not hold the merged year file")
    rows = program.grid_rows()
    check([r[1] for r in rows] == ["Шум по линия", "Авария в захранването", "Нова повреда"],
          f"the grid lists {rows}")
    closes_without_asking(program)


def large_year(ctx, count):
    """A year file of `count` faults, so that a save takes a while."""
    lines = b"".join(record_line([ctx.date(1 + i % 28), f"{i // 60 % 24:02d}:{i % 60:02d}",
                                  f"Повреда {i}", "", "", "", "", ""]) for i in range(count))
    ctx.year_file().write_bytes(lines)
    return lines


def ends_with_upload(program, ctx, notices):
    """Answers the program's boxes until its upload succeeded; the notices
    it may show first are answered too. Each box is raised first: the two
    windows lie one over the other."""
    while True:
        box = program.box(timeout=60)
        xdotool("windowraise", box.window.id)
        if box.text == UPLOAD_OK:
            box.press("OK")
            program.wait_gone(box)
            return
        check(box.text in notices, f"{program.name} showed {box}")
        box.press("OK")
        program.wait_gone(box)


@scenario
def two_windows_on_one_data_folder_save_at_once(ctx):
    # Two duty PCs use one data folder on a shared drive: two users, two
    # windows, one year file. Each adds a fault and both save at once.
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    before = large_year(ctx, 500000)
    first = start_ready(ctx)
    second = start_ready(ctx, user=ctx.other_user("second"))
    first.to_front()
    add_fault(first, ctx, 9, "13:30", "Повреда от първия")
    second.to_front()
    add_fault(second, ctx, 10, "14:45", "Повреда от втория")

    # One click on each window's Запази, a moment apart: the windows lie one
    # over the other, so the same point is each one's button once raised.
    x, y = first.screen_point(*layout.centre("Bsave"))
    xdotool("mousemove", x, y, "windowraise", first.main_window().id, "click", "1",
            "windowraise", second.main_window().id, "click", "1")
    notices = {merge_notice(ctx, 1)}
    ends_with_upload(first, ctx, notices)
    ends_with_upload(second, ctx, notices)

    ours = [record_line([ctx.date(9), "13:30", "Повреда от първия", "", "", "", "", ""]),
            record_line([ctx.date(10), "14:45", "Повреда от втория", "", "", "", "", ""])]
    written = ctx.year_file().read_bytes()
    lines = written.splitlines(keepends=True)
    check(len(lines) == before.count(b"\r\n") + 2, f"the year file holds {len(lines)} lines")
    for line in ours:
        check(lines.count(line) == 1, f"the year file holds {line!r} {lines.count(line)} times")
    check(sorted(lines) == sorted(before.splitlines(keepends=True) + ours),
          "the year file does not hold every fault of both windows")
    check(not (ctx.data / f"{ctx.year}.dat.lock").exists(), "the save left its lock file")
    for program in (first, second):
        closes_without_asking(program)


# --------------------------------------------------------------------------
# One instance; the cleanup switch


@scenario
def second_start_brings_the_first_to_front(ctx):
    ctx.write_settings()
    before = one_fault(ctx)
    first = start_ready(ctx)
    main = first.main_window()
    cover = ctx.x.cover(main.x, main.y, main.width, main.height)

    def main_on_top():
        order = [w.id for w in ctx.x.windows()]
        return cover in order and order.index(main.id) > order.index(cover)
    check(not main_on_top(), "our cover window did not go above the main window")
    second = ctx.start(name="second")
    check(second.wait_exit() == 0, "the second start did not end cleanly")
    check(not ctx.x.find(pid=second.pid), "the second start left a window")
    wait_until(main_on_top, "the first instance to come to the front")
    check(first.running() and first.no_box(), "the first instance changed")
    check(ctx.year_file().read_bytes() == before, "the year file changed")


@scenario
def cleanup_switch_deletes_the_settings_copy(ctx):
    copy = ctx.settings_copy()
    copy.write_text("[General]\n0=127.0.0.1\n")
    program = ctx.start("-u")
    seen = []

    def ended():
        seen.extend(ctx.x.find(pid=program.pid))
        return not program.running()
    wait_until(ended, "the program to end")
    check(program.proc.returncode == 0, f"exit code {program.proc.returncode}")
    check(not seen, f"a window showed: {seen}")
    check(not copy.exists(), "the settings copy is still there")
    check(list(ctx.data.iterdir()) == [], "files appeared in the working directory")
    # Without the copy, a folder without settings starts with the warning.
    fresh = ctx.start()
    fresh.answer(NOT_CONFIGURED, "OK")
    fresh.main_window()


# --------------------------------------------------------------------------
# What a user's hands must not set off


@scenario
def right_click_on_the_unsaved_marker_does_not_save(ctx):
    server, before, program = unsaved_world(ctx)
    program.click("Label17", button=3)
    # Something visible after the right click in the event queue: the panel
    # (unless a save started by the right click holds the window with its box).
    program.click("Badd")
    wait_until(lambda: program.showing("Завеждане на повредата") or not program.no_box(),
               "the detail panel")
    check(program.no_box(), "the right click started a save")
    check(ctx.year_file().read_bytes() == before, "the right click saved the year")
    program.click("btn_close")
    # The left click does save.
    program.click("Label17")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    check(ctx.year_file().read_bytes() == with_new_fault(ctx), "the left click did not save")


@scenario
def right_click_on_the_settings_picture_does_not_ask(ctx):
    ctx.write_settings()
    program = start_ready(ctx)
    program.click("ImageSet", button=3)
    program.click("Badd")
    wait_until(lambda: program.showing("Завеждане на повредата") or ctx.x.find(
        title=PASSWORD_TITLE), "the detail panel")
    check(not ctx.x.find(title=PASSWORD_TITLE), "the right click opened the password prompt")
    program.click("ImageSet")
    program.dialog(PASSWORD_TITLE)
    key("Escape")
    wait_until(lambda: not ctx.x.find(title=PASSWORD_TITLE), "the prompt to close")


@scenario
def click_on_the_top_of_row_1_does_not_sort(ctx):
    ctx.write_settings()
    faults = sort_fault_fields(ctx)
    ctx.write_year(faults)
    program = start_ready(ctx)
    x, _ = layout.grid_heading_centre(2)
    program.click_at(x, layout.grid_row_top(1))
    export_as(program, ctx, "unsorted.xlsx")
    _, rows = read_report(ctx.export_dir / "unsorted.xlsx")
    check(rows == [report_row(f) for f in faults], f"the rows were sorted: {rows}")


# --------------------------------------------------------------------------
# Hostile files and settings


def boxes_until_the_window(program):
    """Answers OK to every box until the main window shows; their texts."""
    texts = []

    def window_or_box():
        box = program.box_now()
        if box is not None:
            texts.append(box.text)
            box.press(list(box.buttons)[0])
            program.wait_gone(box)
            return False
        return program.has_main_window() and texts
    wait_until(window_or_box, "a message and then the main window")
    return texts


def check_bulgarian(text, name):
    """A message about a file is Bulgarian apart from the file's name or path."""
    rest = re.sub(r"\S*(/|" + re.escape(name) + r")\S*", "", text)
    english = re.findall(r"[A-Za-z]{3,}", rest)
    check(not english, f"the message is not all Bulgarian ({english}): {text!r}")


@scenario
def named_pipe_as_year_file(ctx):
    ctx.write_settings()
    os.mkfifo(ctx.year_file())
    program = ctx.start()
    texts = boxes_until_the_window(program)
    about = [t for t in texts if ctx.year_file().name in t]
    check(about, f"no message names the file: {texts}")
    check_bulgarian(about[0], ctx.year_file().name)
    check(stat.S_ISFIFO(ctx.year_file().lstat().st_mode), "the named pipe was replaced")


@scenario
def named_pipe_as_settings_file(ctx):
    os.mkfifo(ctx.data / "Quendar.ini")
    program = ctx.start()
    texts = boxes_until_the_window(program)
    about = [t for t in texts if "Quendar.ini" in t]
    check(about, f"no message names the file: {texts}")
    check_bulgarian(about[0], "Quendar.ini")


def sparse_file(path, size):
    """A file of `size` bytes that takes no room on the disk: a hole."""
    with open(path, "wb") as f:
        f.truncate(size)


@scenario
def huge_settings_file_is_refused_with_its_size(ctx):
    # Read whole, a 64 GB settings file ended the program at its start.
    sparse_file(ctx.data / "Quendar.ini", 64 << 30)
    program = ctx.start()
    texts = boxes_until_the_window(program)
    about = [t for t in texts if "Quendar.ini" in t]
    check(about, f"no message names the file: {texts}")
    check_bulgarian(about[0], "Quendar.ini")
    check("65536 МБ" in about[0], f"the message does not give the size: {about[0]!r}")
    check(program.running(), "the program ended")


@scenario
def huge_year_file_is_refused_with_its_size(ctx):
    ctx.write_settings()
    sparse_file(ctx.year_file(), 64 << 30)
    program = ctx.start()
    texts = boxes_until_the_window(program)
    about = [t for t in texts if ctx.year_file().name in t]
    check(about, f"no message names the file: {texts}")
    check_bulgarian(about[0], ctx.year_file().name)
    check("65536 МБ" in about[0], f"the message does not give the size: {about[0]!r}")
    check(ctx.year_file().stat().st_size == 64 << 30, "the year file was changed")


@scenario
def save_removes_leftovers_of_a_killed_save(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    one_fault(ctx)
    leftover = ctx.data / f"{archive_name(ctx)}.Qx7bT2"
    leftover.write_bytes(b"PK\x03\x04 half an archive")
    program, box = save_and_read_box(ctx)
    check(box.text == UPLOAD_OK, f"expected success, saw {box}")
    check(not leftover.exists(), "the leftover of a killed save is still there")


@scenario
def overlong_ftp_argument_refused_before_connecting(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server, directory="/" + "d" * 2000))
    one_fault(ctx)
    program, box = save_and_read_box(ctx)
    check(server.log.commands() == [], f"the server received {short(server.log.commands())}")
    check(not box.text.startswith(UPLOAD_FAILED), f"unexpected {box}")

