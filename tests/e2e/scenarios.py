"""The user's paths through Quendar, one scenario each.

A scenario gets a Context (harness.py): an empty working directory, home,
configuration and runtime folders of its own. It writes the files a user
would have, starts the program, acts through the X server and judges by what
can be seen from outside: files, what an FTP server received, a report read
back by openpyxl, windows and the texts of boxes.
"""

import io
import zipfile

from ftpservers import RealServer
from harness import (MAIN_TITLE, PASSWORD_TITLE, SETTINGS_PASSWORD, check, key, scramble,
                     to1251, type_text, wait_until)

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
BAD_IN_DATE = "Датата на завеждане на повредата не е попълнена коректно."
NO_CAUSE = "Не е попълнена причината за повредата."


def month_heading(ctx):
    return f"Повреди за месец {MONTHS[ctx.month - 1]} {ctx.year} г."


def record_line(fields):
    return to1251("".join(f + "^" for f in fields)) + b"\r\n"


def start_ready(ctx, *args):
    """Starts the program and waits until its window lists this month."""
    program = ctx.start(*args)
    program.main_window()
    wait_until(lambda: program.showing(month_heading(ctx)), "this month's faults to be listed")
    return program


def serve_ftp(ctx):
    server = ctx.serve(RealServer(ctx.base / "ftp"))
    return server


def settings_for(server, **overrides):
    values = dict(user=server.USER, password=server.PASSWORD, directory="/upload")
    values.update(overrides)
    return values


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
    first.click("ImageSet")
    first.dialog(PASSWORD_TITLE)
    type_text(SETTINGS_PASSWORD)
    key("Return")
    wait_until(lambda: first.showing("FTP Setings"), "the settings panel")
    first.click("BsetSave")
    wait_until(lambda: ctx.settings_copy().exists(), "the settings copy to be written")
    first.close_main()
    first.wait_exit()
    (ctx.data / "Quendar.ini").unlink()
    second = start_ready(ctx)
    check(second.no_box(), "the missing-settings warning showed although a settings copy exists")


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
          f"the server received {server.log.commands()}")
    check(server.log.commands()[2:4] == ["TYPE I", "CWD /upload"],
          f"the server received {server.log.commands()}")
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
    program = start_ready(ctx)

    # A wrong password shows nothing.
    program.click("ImageSet")
    program.dialog(PASSWORD_TITLE)
    type_text("kestrav")
    key("Return")
    wait_until(lambda: not ctx.x.find(title=PASSWORD_TITLE), "the prompt to close")
    check(not program.showing("FTP Setings"), "a wrong password opened the settings")

    program.click("ImageSet")
    program.dialog(PASSWORD_TITLE)
    type_text(SETTINGS_PASSWORD)
    key("Return")
    wait_until(lambda: program.showing("FTP Setings"), "the settings panel")
    program.fill("EftpHost", "127.0.0.1")
    program.fill("EftpUser", "otchet")
    program.fill("EftpPass", "Парола7")
    program.fill("EftpDir", "upload")
    program.click("ChBftpPassMode")
    program.fill("EfileSuffix", "abc")
    program.fill("Esection", "Поддръжка")
    program.click("BsetSave")
    wait_until(lambda: not program.showing("FTP Setings"), "the settings panel to close")

    expected = b"".join(to1251(line) + b"\r\n" for line in [
        "127.0.0.1", "otchet", scramble("Парола7"), "/upload", "true", "abc", "Поддръжка"])
    written = (ctx.data / "Quendar.ini").read_bytes()
    check(written == expected, f"Quendar.ini holds {written!r}, expected {expected!r}")
    check(ctx.settings_copy().exists(), "no settings copy in the configuration folder")
    check(b"\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd0\xb0" not in ctx.settings_copy().read_bytes()
          and "Парола7" not in ctx.settings_copy().read_text("utf-8", "replace"),
          "the settings copy holds the password in clear")
