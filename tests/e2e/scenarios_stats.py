"""The unit's figures: the tree's node Статистика, its table read through the
accessibility interface, its export read back with openpyxl, and the figures
following a fault added in the panel.

The scenarios join the list of scenarios.py (its @scenario). Every fault here
is reported on the first day of this month, so that the figures of this
month's row do not depend on the day the suite runs; only the age of the
oldest open fault does, and it is not compared.
"""

import csv
import datetime
import subprocess

import openpyxl

from harness import Failure, check, key, type_text, wait_until
from scenarios import MONTHS, SAVE_DIALOG_TITLE, scenario
from scenarios_find import DETAIL_PANEL, fault, listed, start_focused, wait_heading
from scenarios_print import PDF_SAVED, PREVIEW_TITLE, pdf_info, pdf_text

DASH = "—"
COLUMNS = tuple(range(11))


def statistics_heading(ctx):
    return f"Статистика за {ctx.year} г."


def table(program):
    """The statistics table's rows as the screen reader reads them."""
    return program.grid_rows(columns=COLUMNS)


def wait_row(program, index, expected, what):
    """Waits until row `index` of the table reads `expected` (its first
    nine cells: the age of the oldest open fault is left out)."""
    def row():
        rows = table(program)
        return rows[index][:9] if rows and len(rows) == 13 else None
    try:
        wait_until(lambda: row() == expected, what)
    except Failure as error:
        raise Failure(f"{error}; it reads {row()}, expected {expected}") from None


def time_as_in_the_sheet(shown):
    """The window's "2 ч 30 мин" as the sheet's [h]:mm shows it: "2:30"."""
    if shown == DASH:
        return DASH
    hours, _, minutes, _ = shown.split()
    return f"{hours}:{minutes}"


def share_as_in_the_sheet(shown):
    """A share as "86.0%", from the window's "86,0 %" or the sheet's 0.0% as
    LibreOffice shows it (with the locale's decimal sign)."""
    return shown.replace(" ", "").replace(",", ".")


def duration_as_in_the_sheet(value):
    """A duration as the sheet's [h]:mm shows it."""
    minutes = round(value.total_seconds() / 60)
    return f"{minutes // 60}:{minutes % 60:02d}"


def shown_by_libreoffice(ctx, workbook):
    """The cells of the workbook's sheet as LibreOffice shows them: its rows
    converted to CSV, each cell as formatted."""
    out = ctx.tmp / "office"
    result = subprocess.run(
        ["soffice", f"-env:UserInstallation=file://{ctx.tmp / 'office-profile'}", "--headless",
         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
         "--outdir", str(out), str(workbook)],
        stdin=subprocess.DEVNULL, capture_output=True, timeout=240)
    converted = out / (workbook.stem + ".csv")
    check(converted.exists(), f"LibreOffice converted nothing: {result.stdout + result.stderr!r}")
    with open(converted, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


@scenario
def statistics_shown_exported_and_following(ctx):
    ctx.write_settings()
    day = f"01.{ctx.month:02d}.{ctx.year}"
    faults = [
        fault(day, "08:00", "Няма сигнал", day, "10:30", "Подменена платка"),
        fault(day, "09:00", "Шум по линия", day, "09:45", "ПОДМЕНЕНА ПЛАТКА"),
        fault(day, "07:00", "Отпаднал поток Е1"),
        # Written by hand: a time of four characters has no repair time.
        fault(day, "8:00", "Авария захранване", day, "09:00", "Авария"),
    ]
    ctx.write_year(faults)
    program = start_focused(ctx)

    program.choose_last_tree_node()
    wait_heading(program, statistics_heading(ctx))
    month_row = ctx.month - 1
    wait_row(program, month_row,
             [MONTHS[month_row], "4", "3", "1", "0 ч 45 мин", "2 ч 30 мин", "2 ч 30 мин",
              "100,0 %", "100,0 %"], "this month's figures")
    rows = table(program)
    check(rows[12][:4] == ["Общо", "4", "3", "1"], f"the year's row reads {rows[12]}")
    note = "1 повреда с невалидни дати не е включена"
    wait_until(lambda: program.showing(note), "the note of the fault left out")
    causes = program.table_rows(1, (0, 1, 2))
    check(causes == [["Подменена платка", "2", "0 ч 45 мин"], ["Авария", "1", DASH]],
          f"the causes read {causes}")

    # Изтрий and a double click in the figures do nothing.
    program.click("Bdel")
    program.click_at(300, 260, count=2)

    # A fault added in the panel: the figures follow.
    program.click("Badd")
    wait_until(lambda: program.showing(DETAIL_PANEL), "the detail panel")
    program.fill("ed_inDate", day)
    program.fill("ed_inHM", "11:00")
    program.fill("memo_in", "Шум")
    program.fill("ed_outDate", day)
    program.fill("ed_outHM", "12:00")
    program.fill("memo_out", "подменена платка")
    program.click("btn_save")
    wait_until(lambda: not program.showing(DETAIL_PANEL), "the panel to close")
    wait_row(program, month_row,
             [MONTHS[month_row], "5", "4", "1", "1 ч 00 мин", "2 ч 30 мин", "2 ч 30 мин",
              "100,0 %", "100,0 %"], "this month's figures with the added fault")
    wait_heading(program, statistics_heading(ctx))

    # Експорт writes the figures; a name without .xlsx gets it.
    program.click("Bexport")
    program.dialog(SAVE_DIALOG_TITLE)
    type_text(str(ctx.export_dir / "Статистика"))
    key("Return")
    program.answer("Данните експортирани успешно.", "OK", timeout=60)
    written = ctx.export_dir / "Статистика.xlsx"
    check(written.exists(), f"no {written}")
    sheet = openpyxl.load_workbook(written).worksheets[0]
    check(sheet["A1"].value == statistics_heading(ctx), f"the title is {sheet['A1'].value!r}")
    r = 4 + month_row
    counts = [sheet.cell(row=r, column=c).value for c in range(1, 5)]
    check(counts == [MONTHS[month_row], 5, 4, 1], f"the sheet's month row is {counts}")
    median = sheet.cell(row=r, column=5).value
    check(median == datetime.timedelta(hours=1), f"the sheet's median is {median!r}")
    check(sheet.cell(row=17, column=1).value == note, "the sheet's note")
    # LibreOffice shows the workbook's figures as the window does: the times
    # in hours and minutes, the shares in percent, the oldest open fault's
    # age to the minute that openpyxl reads.
    window = table(program)
    office = shown_by_libreoffice(ctx, written)
    for row in (r, 16):
        cells = office[row - 1]
        # The shares within 24 and 48 hours and within the repair term.
        shown = cells[4:7] + [share_as_in_the_sheet(p) for p in cells[7:10]]
        expected = [time_as_in_the_sheet(t) for t in window[row - 4][4:7]] + \
                   [share_as_in_the_sheet(p) for p in window[row - 4][7:10]]
        check(shown == expected, f"LibreOffice shows row {row} as {shown}, expected {expected}")
        age = sheet.cell(row=row, column=11).value
        check(office[row - 1][10] == duration_as_in_the_sheet(age),
              f"LibreOffice shows the oldest open fault of row {row} as {office[row - 1][10]!r}, "
              f"openpyxl reads {age!r}")

    # The year node brings the grid back with every fault: nothing was deleted.
    program.click_tree_year()
    key("Home")
    wait_heading(program, f"Повреди за {ctx.year} г.")
    wait_until(lambda: listed(program) is not None and len(listed(program)) == 5,
               "the year's five faults in the grid")
    check(not program.showing(DETAIL_PANEL), "the double click opened a fault")
    check(program.no_box(), f"a box showed: {program.box_now()}")


@scenario
def statistics_printed_and_saved_as_pdf(ctx):
    ctx.write_settings()
    day = f"01.{ctx.month:02d}.{ctx.year}"
    ctx.write_year([
        fault(day, "08:00", "Няма сигнал", day, "10:30", "Подменена платка"),
        fault(day, "09:00", "Шум по линия", day, "09:45", "Влага в муфата"),
        fault(day, "07:00", "Отпаднал поток Е1"),
        fault(day, "8:00", "Авария захранване", day, "09:00", "Авария"),
    ])
    program = start_focused(ctx)
    program.choose_last_tree_node()
    heading = statistics_heading(ctx)
    wait_heading(program, heading)

    # Ctrl+P: the preview of the figures' pages, named by their heading.
    key("ctrl+p")
    preview = program.dialog(f"{PREVIEW_TITLE}: {heading}")
    key("Escape")
    wait_until(lambda: all(w.id != preview.id for w in ctx.x.windows()), "the preview to close")
    program.take_focus()

    # PDF: the same pages in a file.
    program.click("Bpdf")
    program.dialog(SAVE_DIALOG_TITLE)
    path = ctx.export_dir / "figures.pdf"
    type_text(str(path))
    key("Return")
    program.answer(PDF_SAVED, "OK", timeout=60)
    info = pdf_info(path)
    check(info.get("Title", "").strip() == heading, f"the PDF's title is {info.get('Title')!r}")
    size = info.get("Page size", "").split()
    check(size[-1:] == ["(A4)"] and float(size[0]) > float(size[2]), f"the page is {size!r}")
    pages = [p for p in pdf_text(path).split("\f") if p.strip()]
    check(len(pages) == int(info["Pages"]) == 2, f"the PDF has {info['Pages']} pages")
    for number, page in enumerate(pages, 1):
        check(heading in page and f"стр. {number} от 2" in page,
              f"page {number} lacks the heading or its footer:\n{page}")
    table_page, chart_page = pages
    for month in [*MONTHS, "Общо"]:
        check(month in table_page, f"the table lacks {month}:\n{table_page}")
    for figure in ("0 ч 45 мин", "2 ч 30 мин", "100,0 %",
                   "1 повреда с невалидни дати не е включена"):
        check(figure in table_page, f"the table lacks {figure!r}:\n{table_page}")
    for mark in ("80 % (часове)", "Съобщени", "XII", "Най-чести причини", "Подменена платка",
                 "Влага в муфата", "Авария"):
        check(mark in chart_page, f"the chart's page lacks {mark!r}:\n{chart_page}")
