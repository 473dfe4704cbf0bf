"""The centre's window: every unit's year of a folder, read-only, fetched from
the server, searched, counted and exported through the real window.

The scenarios join the list of scenarios.py (its @scenario). The centre's
window is laid out by the program, not by a fixed table: its buttons and its
tree are found on screen by their accessible names and roles.
"""

import io
import os
import zipfile

import openpyxl

from harness import check, key, to1251, type_text, wait_until
from ftpservers import RealServer
from scenarios import SAVE_DIALOG_TITLE, scenario, settings_for, tls_server
from scenarios_find import fault, search_heading
from scenarios_print import PDF_SAVED, pdf_text

CENTRE_TITLE = "Повреди по звена — централа"
STOP_HINT = ("Докато архивите се изтеглят, може да разглеждате и да търсите. Експорт, Печат, "
             "PDF и изборът на година са достъпни след края. Стоп (Esc) спира изтеглянето, като "
             "запазва изтеглените вече архиви.")
EXPORTED = "Данните експортирани успешно."


def year_bytes(faults):
    return b"".join(to1251("".join(f + "^" for f in r)) + b"\r\n" for r in faults)


def archive_bytes(entry_name, data):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(entry_name, data)
    return buffer.getvalue()


def three_units(ctx, year=None):
    """The faults of three units, by suffix: two archives and a plain year file."""
    year = year or ctx.year
    day = lambda d, m: f"{d:02d}.{m:02d}.{year}"
    return {
        "": [fault(day(3, 1), "08:00", "Шум по линия", day(3, 1), "10:00", "Кабел"),
             fault(day(10, 2), "09:00", "Няма връзка", day(10, 2), "12:00", "Платка")],
        "abc": [fault(day(4, 1), "10:00", "Авария захранване", day(4, 1), "11:00", "Ток"),
                fault(day(15, 2), "10:00", "Прекъснат КАБЕЛ"),
                fault(day(20, 3), "07:30", "Влага в шахта", day(21, 3), "07:30", "Влага")],
        "x1": [fault(day(1, 2), "00:10", "Без сигнал")],
    }


def write_units(ctx, folder, units, year=None):
    for suffix, faults in units.items():
        name = f"{year or ctx.year}{suffix}.dat"
        if suffix == "x1":
            (folder / name).write_bytes(year_bytes(faults))
        else:
            (folder / f"{name}.zip").write_bytes(archive_bytes(name, year_bytes(faults)))


def snapshot(folder):
    """Every file under the folder with its bytes and modification time."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            files[os.path.relpath(path, folder)] = (open(path, "rb").read(),
                                                    os.stat(path).st_mtime_ns)
    return files


def start_centre(ctx, *args):
    program = ctx.start("--centre", *args, title=CENTRE_TITLE)
    program.main_window()
    program.take_focus()
    return program


def wait_tree(program, expected, what):
    def has_all():
        items = program.tree_items() or []
        return all(item in items for item in expected)
    wait_until(has_all, what)


def export_to(program, ctx, name):
    key("ctrl+e")
    program.dialog(SAVE_DIALOG_TITLE)
    type_text(str(ctx.export_dir / name))
    key("Return")
    program.answer(EXPORTED, "OK", timeout=40)
    return ctx.export_dir / f"{name}.xlsx"


def sheet_rows(path, columns, first=4):
    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = []
    for r in range(first, sheet.max_row + 1):
        values = [sheet.cell(row=r, column=c).value for c in range(1, columns + 1)]
        if any(v not in (None, "") for v in values):
            rows.append(values)
    return sheet["A1"].value, rows


@scenario
def centre_lists_searches_exports_and_changes_nothing(ctx):
    # Last year's faults, all cleared before now, whatever the day the run is on:
    # a cleared moment still to come would be no repair in the figures.
    year = ctx.year - 1
    units = three_units(ctx, year)
    write_units(ctx, ctx.data, units, year)
    (ctx.data / f"{year}bad.dat.zip").write_bytes(b"PK\x03\x04 not an archive at all")
    (ctx.data / "units.txt").write_text("abc = Звено Изток\n", encoding="utf-8")
    before = snapshot(ctx.data)

    # No unit has a file of this year yet: the latest year with files opens,
    # and the heading says why.
    program = start_centre(ctx)
    wait_until(lambda: (program.tree_items() or [None])[0] == str(year), "last year at start")
    wait_until(lambda: program.showing(
        f"Повреди за {year} г. — всички звена (за {ctx.year} г. още няма файлове)"),
        "the heading that names the year without files")
    # Last year's open faults are past the repair term: each unit counts its own.
    wait_tree(program, ["без суфикс (2)", "Звено Изток (3, 1 просрочена)", "x1 (1, 1 просрочена)",
                        "Неотстранени (2, 2 просрочени)", "Статистика"], "the units in the tree")
    check(program.no_box(), "a box at the centre's start")
    # The panel of files not read is the window's first table.
    not_read = program.table_rows(0, (0, 1)) or []
    check(any(row[0].endswith(f"{year}bad.dat.zip") and "повреден" in row[1]
              for row in not_read),
          f"the damaged archive is not in the panel of files not read: {not_read}")

    # A search across the units, exported with the unit column.
    key("ctrl+f")
    type_text("кабел")
    wait_until(lambda: program.showing(search_heading("кабел", 2)), "the search's heading")
    rows = program.table_rows(1, (1, 2, 4))  # the grid, below the panel of files not read
    check(rows == [["без суфикс", f"03.01.{year}", "Шум по линия"],
                   ["Звено Изток", f"15.02.{year}", "Прекъснат КАБЕЛ"]],
          f"the grid lists {rows}")
    title, exported = sheet_rows(export_to(program, ctx, "Кабели"), 8)
    check(title == search_heading("кабел", 2), f"the report's title is {title!r}")
    check([(r[0], r[2], r[7]) for r in exported] ==
          [(f"03.01.{year}", "Шум по линия", "без суфикс"),
           (f"15.02.{year}", "Прекъснат КАБЕЛ", "Звено Изток")],
          f"the report's rows are {exported}")

    # The statistics: a row per unit and one for the centre.
    key("Escape")
    program.click_named("tree")
    key("End")
    heading = f"Статистика по звена за {year} г."
    wait_until(lambda: program.showing(heading), "the statistics")
    # The centre's row first, where it stays in sight above many units.
    table = program.table_rows(1, (0, 1, 2))
    check(table[:4] == [["Централа", "6", "4"], ["без суфикс", "2", "2"], ["Звено Изток", "3", "2"],
                        ["x1", "1", "0"]], f"the statistics read {table}")
    _, figures = sheet_rows(export_to(program, ctx, "Статистика"), 3)
    check(figures[:4] == [["без суфикс", 2, 2], ["Звено Изток", 3, 2], ["x1", 1, 0],
                          ["Централа", 6, 4]], f"the statistics workbook holds {figures}")
    # Printed as the unit's figures are: the table of the units, then the chart and the causes.
    program.click_named("button", "PDF")
    program.dialog(SAVE_DIALOG_TITLE)
    pdf = ctx.export_dir / "units.pdf"
    type_text(str(pdf))
    key("Return")
    program.answer(PDF_SAVED, "OK", timeout=60)
    pages = [p for p in pdf_text(pdf).split("\f") if p.strip()]
    check(len(pages) == 2 and all(heading in p for p in pages), f"the PDF reads {pages}")
    check(all(name in pages[0] for name in ("без суфикс", "Звено Изток", "x1", "Централа")),
          f"the PDF's table reads {pages[0]}")
    check("Най-чести причини" in pages[1] and "80 % (часове)" in pages[1],
          f"the PDF's second page reads {pages[1]}")

    program.close_main()
    program.wait_exit()
    check(snapshot(ctx.data) == before, "the centre's folder changed")


def retrieved(server):
    return [c.split(" ", 1)[1] for c in server.log.commands() if c.startswith("RETR ")]


@scenario
def centre_fetches_the_year_over_tls_and_only_what_changed(ctx):
    server, certificate = tls_server(ctx)
    upload = ctx.base / "ftp" / "upload"
    units = three_units(ctx)
    write_units(ctx, upload, {s: f for s, f in units.items() if s != "x1"})
    (upload / "notes.txt").write_text("not a year")
    ctx.write_settings(**settings_for(server, user=server.READER, password=server.READER_PASSWORD),
                       tls=True, fingerprint=certificate.pinned)

    program = start_centre(ctx)
    wait_until(lambda: program.tree_items() == [str(ctx.year), "Неотстранени (0)", "Статистика"],
               "the empty year at start")
    program.click_named("button", "Изтегли")
    program.answer("Изтеглени архиви: 2. Без промяна от предното изтегляне: 0.", "OK")
    wait_tree(program, ["без суфикс (2)", "abc (3)"], "the fetched units in the tree")
    check(sorted(retrieved(server)) == sorted([f"{ctx.year}.dat.zip", f"{ctx.year}abc.dat.zip"]),
          f"the server sent {retrieved(server)}")
    check(server.log.in_clear() == ["AUTH TLS"],
          f"sent in clear text: {server.log.in_clear()}")

    # Again: nothing changed on the server, nothing is fetched; then one archive changes.
    program.click_named("button", "Изтегли")
    program.answer("Изтеглени архиви: 0. Без промяна от предното изтегляне: 2.", "OK")
    check(len(retrieved(server)) == 2, f"unchanged archives fetched again: {retrieved(server)}")
    changed = dict(units)
    changed["abc"] = units["abc"] + [fault(f"01.04.{ctx.year}", "12:00", "Нова повреда")]
    write_units(ctx, upload, {"abc": changed["abc"]})
    program.click_named("button", "Изтегли")
    program.answer("Изтеглени архиви: 1. Без промяна от предното изтегляне: 1.", "OK")
    wait_tree(program, ["abc (4)"], "the changed unit read again")
    check(retrieved(server)[2:] == [f"{ctx.year}abc.dat.zip"], f"fetched {retrieved(server)}")


@scenario
def centre_download_stopped_by_escape_keeps_what_came(ctx):
    """A slow server: while the second archive comes the window says what can
    still be done and shows Стоп, and its year box turns no year; Escape (a
    real key) ends the download at once, the archive fetched before stays in
    the cache and is read, the one under way leaves nothing behind. Then the
    same with a click on Стоп, after which the year box turns again."""
    server = ctx.serve(RealServer(ctx.base / "ftp", send_limit=20000))
    upload = ctx.base / "ftp" / "upload"
    units = three_units(ctx)
    write_units(ctx, upload, {"": units[""]})
    (upload / f"{ctx.year}abc.dat.zip").write_bytes(os.urandom(4 * 1024 * 1024))
    ctx.write_settings(**settings_for(server, user=server.READER, password=server.READER_PASSWORD))

    program = start_centre(ctx)
    wait_until(lambda: program.tree_items() == [str(ctx.year), "Неотстранени (0)", "Статистика"],
               "the empty year at start")
    program.click_named("button", "Изтегли")
    wait_until(lambda: program.showing(f"Изтегляне на „{ctx.year}abc.dat.zip“ (2 от 2)"),
               "the slow archive under way")
    check(program.showing(STOP_HINT), "no word of what can be done while it runs")
    check(program.showing("Стоп"), "no Стоп while the download runs")
    program.wheel_over("spin button")  # the year box refuses another year meanwhile
    key("Escape")
    program.answer("Изтеглянето е спряно. Изтеглени архиви: 1. Без промяна от предното "
                   "изтегляне: 0. Не са изтеглени: 1 (остава предишното им копие, ако има "
                   "такова).", "OK")
    wait_tree(program, ["без суфикс (2)"], "the archive fetched before the stop")
    check(program.tree_items()[0] == str(ctx.year),
          f"the year changed during the download: {program.tree_items()}")
    cache = ctx.data / "centre-cache"
    check(sorted(os.listdir(cache)) == [f"{ctx.year}.dat.zip"],
          f"the cache holds {sorted(os.listdir(cache))}")
    check(not program.showing("Стоп"), "Стоп still shown after the download")
    check(not program.showing(STOP_HINT), "the hint still shown after the download")

    # Again, stopped by a click on Стоп this time: the copy fetched before is unchanged.
    program.click_named("button", "Изтегли")
    wait_until(lambda: program.showing(f"Изтегляне на „{ctx.year}abc.dat.zip“ (1 от 1)"),
               "the slow archive under way again")
    program.click_named("button", "Стоп")
    program.answer("Изтеглянето е спряно. Изтеглени архиви: 0. Без промяна от предното "
                   "изтегляне: 1. Не са изтеглени: 1 (остава предишното им копие, ако има "
                   "такова).", "OK")
    wait_until(lambda: not program.showing("Стоп"), "Стоп gone after the stop")
    check(sorted(os.listdir(cache)) == [f"{ctx.year}.dat.zip"],
          f"the cache holds {sorted(os.listdir(cache))}")
    # Once the download has ended, the same turn of the wheel opens the next year.
    program.wheel_over("spin button")
    wait_until(lambda: (program.tree_items() or [None])[0] == str(ctx.year + 1),
               "the next year after the download")
