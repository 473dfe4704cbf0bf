"""The keyboard alone: the window's keys from the search entry, Tab out of the
grid, Enter on a focused button, Escape on the detail panel and the focus on
the grid after the panel's Запази. Each step is typed as real X input; what it
did is judged from outside (the dialogs that appear, the report written, the
panel on screen, what its entries hold, the year file).

The scenarios join the list of scenarios.py (its @scenario).
"""

from harness import check, key, type_text, wait_until
from scenarios import (SAVE_DIALOG_TITLE, TYPED_ENTRY_QUESTION, month_heading, read_report,
                       scenario, start_ready)
from scenarios_find import fault, on, search_heading
from scenarios_print import DETAIL_PANEL, PREVIEW_TITLE, marked_year

EXPORTED = "Данните експортирани успешно."


def wait_panel(program, shown, what):
    wait_until(lambda: program.showing(DETAIL_PANEL) == shown, what)


def start_on_two_faults(ctx):
    """Starts the program on a year of two faults of this month, "Първа
    повреда" on the 2nd and "Втора повреда" on the 4th; returns it and the
    year file's bytes before anything is done."""
    ctx.write_settings()
    ctx.write_year([fault(on(ctx, 2, ctx.month), "08:00", "Първа повреда"),
                    fault(on(ctx, 4, ctx.month), "09:00", "Втора повреда")])
    before = ctx.year_file().read_bytes()
    return start_ready(ctx), before


@scenario
def window_keys_from_the_search_entry(ctx):
    ctx.write_settings()
    ctx.write_year(marked_year(ctx))
    program = start_ready(ctx)
    program.click("Esearch")
    type_text("кабел")
    heading = search_heading("кабел", 2)
    wait_until(lambda: program.showing(heading), "the search to list its faults")

    # Ctrl+E with the caret in the entry: the report's save dialog, and the
    # name typed there goes into the dialog, not into the search.
    key("ctrl+e")
    program.dialog(SAVE_DIALOG_TITLE)
    type_text(str(ctx.export_dir / "search.xlsx"))
    key("Return")
    program.answer(EXPORTED, "OK", timeout=40)
    check((ctx.export_dir / "search.xlsx").is_file(), "Ctrl+E from the search wrote no report")
    title, rows = read_report(ctx.export_dir / "search.xlsx")
    check(title == heading and len(rows) == 2, f"the report holds {title!r} and {rows}")
    check(program.text_of("Esearch") == "кабел",
          f"the search entry holds {program.text_of('Esearch')!r}")

    # Ctrl+P from the entry: the print preview of what is listed.
    program.click("Esearch")
    key("ctrl+p")
    preview = program.dialog(f"{PREVIEW_TITLE}: {heading}")
    key("Escape")
    wait_until(lambda: all(w.id != preview.id for w in ctx.x.windows()), "the preview to close")
    check(program.text_of("Esearch") == "кабел",
          f"the search entry holds {program.text_of('Esearch')!r}")


@scenario
def tab_enter_and_escape_with_the_keyboard_alone(ctx):
    program, before = start_on_two_faults(ctx)

    # Tab leaves the grid for the next control, "Прибави нова повреда", and
    # Enter presses it.
    program.click_row(1)
    key("Tab")
    key("Return")
    wait_panel(program, True, "Enter on Прибави нова повреда to open the panel")
    check(program.text_of("ed_inDate") == f".{ctx.month:02d}.{ctx.year}",
          f"a new fault was not opened: {program.text_of('ed_inDate')!r}")

    # The fault typed with the keyboard alone; Enter on the focused Запази
    # stores it (six steps of Tab from the description to Запази).
    type_text("03")
    key("Tab")
    type_text("10:15")
    key("Tab")
    type_text("Трета повреда")
    for _ in range(6):
        key("Tab")
    key("Return")
    wait_panel(program, False, "Enter on Запази to store the fault and close the panel")
    check(program.no_box(), "Запази asked something")
    check([row[1] for row in program.grid_rows()] ==
          ["Първа повреда", "Втора повреда", "Трета повреда"],
          f"the grid lists {program.grid_rows()}")

    # The keyboard is on the grid, on the stored fault: Enter opens it again.
    key("Return")
    wait_panel(program, True, "Enter on the grid to open the stored fault")
    check(program.text_of("ed_inDate") == on(ctx, 3, ctx.month),
          f"Enter opened {program.text_of('ed_inDate')!r}, not the stored fault")

    # Escape on the untouched panel closes it without asking; the keyboard is
    # back on the grid, where Up and Enter open the fault above.
    key("Escape")
    wait_panel(program, False, "Escape to close the untouched panel")
    check(program.no_box(), "Escape on an untouched panel asked something")
    key("Up")
    key("Return")
    wait_panel(program, True, "Enter to open the fault above")
    check(program.text_of("ed_inDate") == on(ctx, 4, ctx.month),
          f"Enter opened {program.text_of('ed_inDate')!r}, not the second fault")

    # Escape with a typed entry asks as the window's close does; No drops it.
    key("End")
    type_text("г")
    key("Escape")
    program.answer(TYPED_ENTRY_QUESTION, "No")
    wait_panel(program, False, "No to close the panel")
    check(ctx.year_file().read_bytes() == before, "the year file changed before a save")
    # A window manager gives the window the keyboard back when the box goes;
    # the suite runs without one.
    program.take_focus()

    # Enter on the focused Затвори closes the panel (nine steps of Tab from
    # the reported date).
    key("Return")
    wait_panel(program, True, "Enter to open the fault again")
    check(program.text_of("ed_inDate") == on(ctx, 4, ctx.month),
          f"the dropped entry came back: {program.text_of('ed_inDate')!r}")
    for _ in range(9):
        key("Tab")
    key("Return")
    wait_panel(program, False, "Enter on Затвори to close the panel")
    check(program.no_box(), "Затвори asked something")
    check(program.showing(month_heading(ctx)), "the month is no longer listed")


@scenario
def a_second_start_leaves_the_open_panel_alone(ctx):
    """A second start hands an Escape to the running window to bring it to
    the front; only an Escape the user types closes the detail panel."""
    ctx.write_settings()
    ctx.write_year([fault(on(ctx, 2, ctx.month), "08:00", "Първа повреда")])
    program = start_ready(ctx)
    program.click_row(1, count=2)
    wait_panel(program, True, "the fault to open")
    program.fill("ed_atc", "Техник Петров")
    second = ctx.start(name="second")
    check(second.wait_exit() == 0, "the second start did not end cleanly")
    # The first instance has handled the posted key once a typed one after it arrives.
    program.take_focus()
    key("End")
    type_text(" 0888")
    wait_until(lambda: program.text_of("ed_atc") == "Техник Петров 0888",
               "the typing after the second start to reach the panel")
    check(program.showing(DETAIL_PANEL) and program.no_box(),
          "the second start closed the panel or asked something")


@scenario
def tab_goes_round_the_open_panel(ctx):
    """Tab past the panel's Затвори comes back to its first field, not to the
    window's buttons under and beside the panel: Escape still closes the
    panel, and Enter never presses Изтрий behind it."""
    program, before = start_on_two_faults(ctx)
    program.click_row(1)
    key("Return")
    wait_panel(program, True, "Enter on the grid to open the fault")

    # Ten steps go round the panel's ten fields and buttons, back to the date.
    for _ in range(10):
        key("Tab")
    key("Escape")
    wait_panel(program, False, "Escape after a round of Tab to close the panel")
    check(program.no_box(), "Escape on the untouched panel asked something")

    # Shift+Tab from the date goes to Затвори; twelve steps on, Enter lands on
    # the panel's own Затвори again, never on a button of the window.
    key("Return")
    wait_panel(program, True, "Enter on the grid to open the fault again")
    key("shift+Tab")
    for _ in range(10):
        key("Tab")
    key("Return")
    wait_panel(program, False, "Enter on the panel's Затвори to close it")
    check(program.no_box(), "Enter after a round of Tab asked something (Изтрий?)")
    check([row[1] for row in program.grid_rows()] == ["Първа повреда", "Втора повреда"],
          f"the grid lists {program.grid_rows()}")
    check(ctx.year_file().read_bytes() == before, "the year file changed")
