"""Finding faults: the search across the open year and the tree's node of the
faults still open, used and judged from outside like every other scenario.

The scenarios join the list of scenarios.py (its @scenario) and run after its
own. The grid's rows and the tree's items are read through the accessibility
interface; a fault in the grid is known by its reported date and time, which
differ from fault to fault in every year written here.
"""

import datetime
import time

from harness import Failure, check, key, type_text, wait_until
from scenarios import (UPLOAD_OK, export_as, month_heading, read_report, record_line,
                       report_row, scenario, serve_ftp, settings_for, start_ready)

DETAIL_PANEL = "Завеждане на повредата"  # the detail panel's first group box
BREAK = "\x0c\t"  # a memo's line break as the year file keeps it


def memo(*lines):
    return BREAK.join(lines)


def fault(reported, time_, text, cleared="", cleared_time="", cause="", side="", note=""):
    """The eight fields of a fault in the order of the year file."""
    return [reported, time_, text, cleared, cleared_time, cause, side, note]


def on(ctx, day, month):
    return f"{day:02d}.{month:02d}.{ctx.year}"


def later_month(ctx, months):
    """A month other than this one, counted on from it around the year."""
    return (ctx.month - 1 + months) % 12 + 1


def search_heading(text, count):
    return f"Търсене „{text}“: {count} {'повреда' if count == 1 else 'повреди'}"


def open_node(count, overdue=0):
    if overdue == 0:
        return f"Неотстранени ({count})"
    return f"Неотстранени ({count}, {overdue} {'просрочена' if overdue == 1 else 'просрочени'})"


def reported_at(f):
    return datetime.datetime.strptime(f"{f[0]} {f[1]}", "%d.%m.%Y %H:%M")


def overdue_count(faults, term_hours=24):
    """How many of the faults are open for longer than the term now."""
    now = datetime.datetime.now().replace(second=0, microsecond=0)
    limit = datetime.timedelta(hours=term_hours)
    return sum(1 for f in faults if not f[3] and now - reported_at(f) > limit)


def open_heading():
    return f"Неотстранени повреди към {time.strftime('%d.%m.%Y')}"


def in_report(fields):
    """The report's row for a fault: a memo's line break is a line feed there."""
    return [cell.replace("\x0c", "").replace("\t", "\n") for cell in report_row(fields)]


def listed(program):
    """The reported date and time of each fault the grid lists, in its order."""
    rows = program.grid_rows(columns=(1,))
    return None if rows is None else [" ".join(cells[0].split()) for cells in rows]


def reported(faults):
    return [f"{f[0]} {f[1]}" for f in faults]


def wait_heading(program, heading):
    try:
        wait_until(lambda: program.showing(heading), f"the heading {heading!r}")
    except Failure as error:
        raise Failure(f"{error}; it reads {program.label_text('Label2')!r}") from None


def wait_listed(program, faults, what):
    expected = reported(faults)
    try:
        wait_until(lambda: listed(program) == expected, what)
    except Failure as error:
        raise Failure(f"{error}; the grid lists {listed(program)}, expected {expected}") from None


def wait_tree_node(program, text):
    try:
        wait_until(lambda: text in (program.tree_items() or []), f"the tree node {text!r}")
    except Failure as error:
        raise Failure(f"{error}; the tree holds {program.tree_items()}") from None


def start_focused(ctx):
    """Starts the program, waits for this month's list and gives the window
    the keyboard focus, as a desktop does with a window that opens."""
    program = start_ready(ctx)
    program.take_focus()
    return program


def check_search_text(program, text):
    held = program.text_of("Esearch")
    check(held == text, f"the search entry holds {held!r}, expected {text!r}")


# --------------------------------------------------------------------------
# Search


@scenario
def search_typed_then_exported(ctx):
    ctx.write_settings()
    a, b, c = later_month(ctx, 1), later_month(ctx, 4), ctx.month
    faults = [
        fault(on(ctx, 2, a), "08:15", "Подменен кабел на ул. Липа", side="Техник Петров"),
        # Held only with the cause's line break read as a space.
        fault(on(ctx, 5, b), "10:40", "Шум по линия 2-31-07", on(ctx, 6, b), "09:00",
              memo("Влага, сменен", "КАБЕЛ до шкафа")),
        fault(on(ctx, 9, c), "13:05", "Cable fault at Lipa str.", side="Techn. Ivanov"),
        fault(on(ctx, 14, a), "07:30", "Кабелът е наводнен", side="Централа Юг"),
        fault(on(ctx, 20, c), "22:10", "Авария захранване", note="Повреден кабел в шахтата"),
        fault(on(ctx, 27, b), "16:45", "Отпаднал поток Е1", side="Централа Север"),
    ]
    ctx.write_year(faults)
    matching = [faults[0], faults[1], faults[4]]
    program = start_focused(ctx)
    wait_until(lambda: program.showing("Търсене"), "the search entry's label")

    text = "ен КаБел"
    program.click("Esearch")
    type_text(text)
    heading = search_heading(text, len(matching))
    wait_heading(program, heading)
    wait_listed(program, matching, "the matching faults of the year")
    check_search_text(program, text)

    export_as(program, ctx, "search.xlsx")
    title, rows = read_report(ctx.export_dir / "search.xlsx")
    check(title == heading, f"the report's title is {title!r}, expected {heading!r}")
    expected = [in_report(f) for f in matching]
    check(rows == expected, f"the report's rows are {rows}, expected {expected}")


@scenario
def search_escape_returns_to_the_period(ctx):
    ctx.write_settings()
    m, other = ctx.month, later_month(ctx, 2)
    faults = [
        fault(on(ctx, 3, m), "09:10", "Отпаднал поток Е1", side="Централа Север"),
        fault(on(ctx, 8, other), "16:50", "Прекъснат поток към Север"),
        fault(on(ctx, 11, m), "07:45", "Шум по линия 2-31-07"),
    ]
    ctx.write_year(faults)
    this_month = [faults[0], faults[2]]
    program = start_focused(ctx)
    wait_listed(program, this_month, "this month's faults")

    # Ctrl+F puts the caret in the entry: the text goes there without a click.
    key("ctrl+f")
    type_text("сЕвЕр")
    wait_heading(program, search_heading("сЕвЕр", 2))
    wait_listed(program, faults[:2], "the faults that name the north exchange")
    check_search_text(program, "сЕвЕр")

    # From the grid, Ctrl+F selects the entry's text, so typing replaces it.
    program.click_row(1)
    key("ctrl+f")
    type_text("ЛИНИЯ")
    wait_heading(program, search_heading("ЛИНИЯ", 1))
    wait_listed(program, faults[2:], "the fault on the line")
    check_search_text(program, "ЛИНИЯ")

    key("Escape")
    wait_heading(program, month_heading(ctx))
    wait_listed(program, this_month, "this month's faults again")
    check_search_text(program, "")

    # Deleting the text returns to the period as well.
    key("ctrl+f")
    type_text("2-31")
    wait_heading(program, search_heading("2-31", 1))
    key("BackSpace", "BackSpace", "BackSpace", "BackSpace")
    wait_heading(program, month_heading(ctx))
    wait_listed(program, this_month, "this month's faults after the text was deleted")

    # A choice in the tree clears the search and shows what was chosen.
    key("ctrl+f")
    type_text("поток")
    wait_heading(program, search_heading("поток", 2))
    program.click_tree_year()
    wait_heading(program, f"Повреди за {ctx.year} г.")
    wait_listed(program, faults, "the whole year")
    check_search_text(program, "")


@scenario
def search_edit_keeps_the_search(ctx):
    server = serve_ftp(ctx)
    ctx.write_settings(**settings_for(server))
    m, other = ctx.month, later_month(ctx, 3)
    # In the order a save keeps them, so that the saved file is this one changed.
    faults = [
        fault(on(ctx, 4, other), "11:20", "Cable fault at LIPA str.", side="Техник Петров"),
        fault(on(ctx, 9, m), "08:05", "Шум по линия", side="Lipa exchange, 0888 112 233"),
        fault(on(ctx, 17, m), "19:40", "Отпаднал поток Е1"),
    ]
    ctx.write_year(faults)
    program = start_focused(ctx)

    text = "lIpA"
    program.click("Esearch")
    type_text(text)
    wait_heading(program, search_heading(text, 2))
    wait_listed(program, faults[:2], "the faults at Lipa")

    program.click_row(1, count=2)
    wait_until(lambda: program.text_of("ed_inDate") == faults[0][0],
               "the first listed fault to open in the panel")
    program.fill("memo_in", "Cable fault, joint replaced")
    program.click("btn_save")
    wait_until(lambda: not program.showing(DETAIL_PANEL), "the panel to close")
    wait_heading(program, search_heading(text, 1))
    wait_listed(program, faults[1:2], "the search without the changed fault")
    check_search_text(program, text)

    program.click("Bsave")
    program.answer(UPLOAD_OK, "OK", timeout=40)
    changed = fault(*faults[0][:2], "Cable fault, joint replaced", *faults[0][3:])
    expected = b"".join(record_line(f) for f in [changed, faults[1], faults[2]])
    written = ctx.year_file().read_bytes()
    check(written == expected, f"the year file holds {written!r}, expected {expected!r}")


@scenario
def search_with_no_match_and_caret(ctx):
    ctx.write_settings()
    m = ctx.month
    faults = [
        fault(on(ctx, 3, m), "09:10", "Отпаднал поток Е1", on(ctx, 3, m), "10:00",
              memo("Рестарт", "на платката"), "Централа Север", "Втори път този месец"),
        fault(on(ctx, 12, m), "14:00", "Шум по линия 2-31-07"),
    ]
    ctx.write_year(faults)
    program = start_focused(ctx)

    # The fields' closing character is never a match.
    key("ctrl+f")
    type_text("^")
    wait_heading(program, search_heading("^", 0))
    wait_listed(program, [], "an empty grid")

    # A text that runs on from one field into the next is held by no field.
    text = "Север Втори"
    key("ctrl+a")
    type_text(text)
    wait_heading(program, search_heading(text, 0))
    wait_listed(program, [], "an empty grid")
    check(program.no_box(), f"a box showed: {program.box_now()}")
    check_search_text(program, text)


# --------------------------------------------------------------------------
# The open faults


@scenario
def open_faults_node_follows_clearing(ctx):
    ctx.write_settings()
    m, other = ctx.month, later_month(ctx, 5)
    faults = [
        fault(on(ctx, 2, other), "06:30", "Отпаднал поток Е1", side="Централа Север"),
        fault(on(ctx, 6, m), "10:00", "Авария захранване", on(ctx, 6, m), "11:00",
              "Предпазител"),
        fault(on(ctx, 13, m), "08:00", "Шум по линия 2-31-07", side="Техник Петров"),
        fault(on(ctx, 21, other), "07:30", "Кабел прекъснат", on(ctx, 22, other), "09:15",
              memo("Снаждане", "на кабела")),
        fault(on(ctx, 28, m), "22:15", "Бавна връзка"),
    ]
    # An empty line of the file is no fault, open or not.
    data = b"".join(record_line(f) for f in faults[:3]) + b"\r\n" + b"".join(
        record_line(f) for f in faults[3:])
    ctx.year_file().write_bytes(data)
    program = start_focused(ctx)
    wait_tree_node(program, open_node(3, overdue_count(faults)))

    program.choose_open_faults_node()
    wait_heading(program, open_heading())
    wait_listed(program, [faults[0], faults[2], faults[4]], "the open faults")

    program.click_row(2, count=2)
    wait_until(lambda: program.text_of("ed_inDate") == faults[2][0],
               "the second open fault to open in the panel")
    program.fill("ed_outDate", on(ctx, 14, m))
    program.fill("ed_outHM", "09:45")
    program.fill("memo_out", "Подменена платка")
    program.click("btn_save")
    wait_until(lambda: not program.showing(DETAIL_PANEL), "the panel to close")
    still_open = [faults[0], faults[4]]
    wait_tree_node(program, open_node(2, overdue_count(still_open)))
    wait_listed(program, still_open, "the open faults without the cleared one")
    wait_heading(program, open_heading())

    export_as(program, ctx, "open.xlsx")
    title, rows = read_report(ctx.export_dir / "open.xlsx")
    check(title == open_heading(), f"the report's title is {title!r}")
    expected = [in_report(f) for f in still_open]
    check(rows == expected, f"the report's rows are {rows}, expected {expected}")
