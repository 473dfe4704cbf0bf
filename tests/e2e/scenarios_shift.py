"""The shift's own tools: the overdue faults marked and counted, judged from
outside like every other scenario (the tree's texts through the
accessibility interface, the rows' colours from the screen).
"""

import datetime
import subprocess

from harness import check, key, wait_until
from scenarios import DELETE_QUESTION, export_as, read_report, record_line, report_row, scenario
from scenarios_print import pdf_text, save_pdf
from scenarios_find import (fault, on, open_heading, open_node, start_focused, wait_heading,
                            wait_listed, wait_tree_node)
import layout

OVERDUE_ROW = "f6c6b8"  # the colour of an overdue fault's row


def stamp(moment):
    return moment.strftime("%d.%m.%Y"), moment.strftime("%H:%M")


def pixel(ctx, x, y):
    """The colour of one screen pixel as six hexadecimal digits."""
    shot = ctx.tmp / "screen.png"
    ctx.session.screenshot(shot)
    out = subprocess.run(["convert", str(shot), "-crop", f"1x1+{x}+{y}", "-format",
                          "%[hex:p{0,0}]", "info:"], capture_output=True, text=True, timeout=30)
    return out.stdout.strip().lower()[:6]


def row_colour(ctx, program, row):
    """The colour of a grid row near the right end of its description cell,
    where a short description leaves the cell's background bare."""
    x, y = layout.grid_cell_centre(row, 2)
    return pixel(ctx, *program.screen_point(x + layout.GRID_COLUMN_WIDTHS[2] // 2 - 6, y))


@scenario
def overdue_fault_marked_and_counted(ctx):
    ctx.write_settings()
    now = datetime.datetime.now().replace(second=0, microsecond=0)
    year_start = datetime.datetime(now.year, 1, 1)
    # Past the term of 24 hours, and one not yet (both within this year).
    old = max(now - datetime.timedelta(hours=30), year_start)
    fresh = max(now - datetime.timedelta(minutes=20), year_start)
    faults = [
        fault(*stamp(old), "Няма тон"),
        fault(*stamp(old - datetime.timedelta(minutes=5)), "Шум", *stamp(now), "Влага"),
        fault(*stamp(fresh), "Пука"),
        fault(*stamp(fresh + datetime.timedelta(minutes=1)), "Мига"),
    ]
    overdue = 1 if now - old > datetime.timedelta(hours=24) else 0
    ctx.write_year(faults)
    program = start_focused(ctx)
    wait_tree_node(program, open_node(3, overdue))

    program.choose_open_faults_node()
    wait_heading(program, open_heading())
    open_faults = [faults[0], faults[2], faults[3]]
    wait_listed(program, open_faults, "the open faults")
    if overdue:
        wait_until(lambda: row_colour(ctx, program, 1) == OVERDUE_ROW,
                   "the overdue fault's row to be marked")
    colour = row_colour(ctx, program, 2)
    check(colour != OVERDUE_ROW, f"the fault open for 20 minutes is marked ({colour})")


UNSAVED_MARKER = "Файлът с данни не е съхранен!"


@scenario
def delete_undone_by_ctrl_z(ctx):
    ctx.write_settings()
    m = ctx.month
    faults = [
        fault(on(ctx, 2, m), "08:15", "Няма тон", on(ctx, 2, m), "09:00", "Влага"),
        fault(on(ctx, 3, m), "10:30", "Шум"),
        fault(on(ctx, 4, m), "11:45", "Пука", on(ctx, 4, m), "12:00", "Платка"),
    ]
    before = ctx.write_year(faults)
    program = start_focused(ctx)
    wait_listed(program, faults, "this month's faults")

    program.click_row(2)
    program.click("Bdel")
    program.answer(DELETE_QUESTION, "Yes")
    wait_listed(program, [faults[0], faults[2]], "the faults without the deleted one")
    wait_until(lambda: program.showing(UNSAVED_MARKER), "the unsaved marker")

    program.take_focus()  # the box is gone: the keyboard is the window's again
    key("ctrl+z")
    wait_listed(program, faults, "the deleted fault back in its place")
    wait_until(lambda: not program.showing(UNSAVED_MARKER), "the unsaved marker to clear")
    key("ctrl+y")
    wait_listed(program, [faults[0], faults[2]], "the delete done again")
    wait_until(lambda: program.showing(UNSAVED_MARKER), "the unsaved marker again")
    key("ctrl+shift+z")  # nothing more to do again
    key("ctrl+z")
    wait_listed(program, faults, "the fault back once more")
    wait_until(lambda: not program.showing(UNSAVED_MARKER), "the marker cleared once more")
    # The same with the buttons beside the search entry.
    program.click("Bredo")
    wait_listed(program, [faults[0], faults[2]], "the delete done again by Повтори")
    wait_until(lambda: program.showing(UNSAVED_MARKER), "the unsaved marker after Повтори")
    program.click("Bundo")
    wait_listed(program, faults, "the fault back by Отмени")
    wait_until(lambda: not program.showing(UNSAVED_MARKER), "the marker cleared by Отмени")
    check(ctx.year_file().read_bytes() == before, "the year file was changed")


def shift_heading(start, end):
    end_text = end.strftime("%H:%M") if start.date() == end.date() else \
        end.strftime("%d.%m.%Y %H:%M")
    return f"Смяна {start.strftime('%d.%m.%Y %H:%M')} – {end_text}"


@scenario
def handover_sheet_listed_and_exported(ctx):
    ctx.write_settings()
    now = datetime.datetime.now().replace(second=0, microsecond=0)
    year_start = datetime.datetime(now.year, 1, 1)
    start = now - datetime.timedelta(hours=12)

    def back(**delta):
        return max(now - datetime.timedelta(**delta), year_start)

    faults = [
        fault(*stamp(back(hours=60)), "Отворена от преди", side="Техник Петров"),
        fault(*stamp(back(hours=50)), "Отстранена по-рано", *stamp(back(hours=49)), "Влага"),
        fault(*stamp(back(hours=2)), "Съобщена в смяната"),
        fault(*stamp(back(hours=30)), "Отстранена в смяната", *stamp(back(minutes=30)), "Платка"),
    ]
    ctx.write_year(faults)

    def reported(f):
        return datetime.datetime.strptime(f"{f[0]} {f[1]}", "%d.%m.%Y %H:%M")

    def cleared(f):
        return datetime.datetime.strptime(f"{f[3]} {f[4]}", "%d.%m.%Y %H:%M") if f[3] else None

    # Each part in the order the faults were reported.
    in_shift = sorted((f for f in faults
                       if start <= reported(f) <= now or (cleared(f) and start <= cleared(f) <= now)),
                      key=reported)
    still_open = sorted((f for f in faults if f not in in_shift and not f[3]), key=reported)
    expected = in_shift + still_open

    program = start_focused(ctx)
    program.choose_shift_node()
    # The shift ends when the sheet is listed: this minute or, past it, the next.
    one = datetime.timedelta(minutes=1)
    headings = [shift_heading(start, now), shift_heading(start + one, now + one)]
    wait_until(lambda: any(program.showing(h) for h in headings), f"the heading {headings[0]!r}")
    heading = next(h for h in headings if program.showing(h))
    wait_listed(program, expected, "the handover sheet")

    export_as(program, ctx, "смяна.xlsx")
    title, rows = read_report(ctx.export_dir / "смяна.xlsx")
    check(title == heading, f"the report's title is {title!r}, expected {heading!r}")
    wanted = [report_row(f) for f in expected]
    check(rows == wanted, f"the report's rows are {rows}, expected {wanted}")

    # The PDF: the heading, the faults, and the lines for both technicians at its foot.
    save_pdf(program, ctx, "смяна.pdf")
    text = pdf_text(ctx.export_dir / "смяна.pdf")
    check(heading in text, "the PDF's heading")
    for f in expected:
        check(f[2] in text, f"the PDF lists {f[2]!r}")
    foot = text.rfind("Предал смяната:")
    check(foot > max(text.rfind(f[2]) for f in expected) and "Приел смяната:" in text[foot:],
          "the signature lines at the sheet's foot")


OFFERED = "Предложения"  # the accessible name of the list of offered entries


@scenario
def cause_offered_after_three_letters(ctx):
    ctx.write_settings()
    m = ctx.month
    faults = [
        fault(on(ctx, 2, m), "08:15", "Няма тон", on(ctx, 2, m), "09:00", "Мокър кабел в шахта"),
        fault(on(ctx, 3, m), "10:30", "Шум", on(ctx, 3, m), "11:00", "мокър кабел в шахта"),
        fault(on(ctx, 4, m), "11:45", "Пука", on(ctx, 4, m), "12:00", "Подменена платка"),
    ]
    ctx.write_year(faults)
    program = start_focused(ctx)
    wait_listed(program, faults, "this month's faults")

    program.click("Badd")
    wait_until(lambda: program.showing("Завеждане на повредата"), "the detail panel")
    program.click("ed_inDate")
    check(not program.showing(OFFERED), "a date field offers entries")
    # Escape closes the offer alone; the panel stays.
    program.fill("memo_out", "пла")
    wait_until(lambda: program.showing(OFFERED), "the causes offered")
    key("Escape")
    wait_until(lambda: not program.showing(OFFERED), "the offer closed by Escape")
    check(program.showing("Завеждане на повредата"), "Escape closed the detail panel")
    program.fill("memo_out", "мок")
    wait_until(lambda: program.showing(OFFERED), "the causes offered")
    key("Down")
    key("Return")
    wait_until(lambda: program.text_of("memo_out") == "Мокър кабел в шахта",
               "the offered cause taken into the field")
    wait_until(lambda: not program.showing(OFFERED), "the offer to close")
    # The memo's own Enter again once nothing is offered.
    key("Return")
    wait_until(lambda: program.text_of("memo_out") == "Мокър кабел в шахта\n",
               "a new line in the memo")
