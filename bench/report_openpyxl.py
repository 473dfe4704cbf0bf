#!/usr/bin/python3
"""Writes the report workbook with openpyxl, for comparison with report_bench.

Usage: report_openpyxl.py ROWS_JSON WORKBOOK
Prints the seconds spent building and saving the workbook: elapsed, then CPU.
"""
import json
import os
import sys
import time

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.utils import get_column_letter
from openpyxl.worksheet.properties import PageSetupProperties  # noqa: F401 (loaded before timing)

# The layout lives beside the test that reads the report back.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "report"))
from report_layout import (BLACK, DEFAULT_HEIGHT, FONT, GREEN, GREY, GROUPS,  # noqa: E402
                           HEADINGS, RED, TOP_ROW_HEIGHTS, WIDTHS, YELLOW)


def write(data, path):
    wb = Workbook()
    ws = wb.active
    thin = Side(style="thin")
    box = Border(left=thin, right=thin, top=thin, bottom=thin)
    centred = Alignment(horizontal="center", vertical="center")
    wrapped = Alignment(horizontal="center", vertical="center", wrap_text=True)
    grey = PatternFill(fill_type="solid", fgColor=GREY)
    table_font = Font(name=FONT, size=10, color=BLACK)

    def style(cell, font, alignment=centred, border=None, fill=None):
        cell.font = font
        cell.alignment = alignment
        cell.number_format = "@"
        if border:
            cell.border = border
        if fill:
            cell.fill = fill

    ws.merge_cells("A1:G1")
    ws.row_dimensions[1].height = TOP_ROW_HEIGHTS[1]
    for c in range(1, 8):
        style(ws.cell(1, c), Font(name=FONT, size=16, color=BLACK, bold=True))
    ws["A1"] = data["heading"]

    ws.merge_cells("A2:C2")
    ws.merge_cells("E2:G2")
    ws.row_dimensions[2].height = TOP_ROW_HEIGHTS[2]
    for c in range(1, 8):
        colour = RED if c <= 3 else YELLOW if c == 4 else GREEN
        style(ws.cell(2, c), Font(name=FONT, size=12, color=colour, bold=True), border=box, fill=grey)
    ws["A2"], ws["D2"], ws["E2"] = GROUPS

    ws.row_dimensions[3].height = TOP_ROW_HEIGHTS[3]
    for c, text in enumerate(HEADINGS, start=1):
        cell = ws.cell(3, c, text)
        style(cell, table_font, wrapped, box)

    for c, width in enumerate(WIDTHS, start=1):
        # The width as stored includes 5 pixels of padding at 7 pixels a character.
        ws.column_dimensions[get_column_letter(c)].width = (int(width * 7 + 0.5) + 5) / 7

    rows = data["rows"]
    for k, row in enumerate(rows, start=4):
        if row["height"] != DEFAULT_HEIGHT:
            ws.row_dimensions[k].height = row["height"]
        for c, text in enumerate(row["cells"], start=1):
            cell = ws.cell(k, c, text if text else None)
            style(cell, table_font, wrapped, box)
    for c in range(1, 8):
        style(ws.cell(len(rows) + 4, c), table_font, wrapped, box)

    ws.page_setup.paperSize = 9
    ws.page_setup.orientation = "landscape"
    ws.print_title_rows = "1:3"
    ws.page_margins.left = ws.page_margins.right = 0.25
    ws.page_margins.top, ws.page_margins.bottom = 0.5, 1.0
    ws.page_margins.header, ws.page_margins.footer = 0.25, 0.75
    ws.print_options.gridLines = False
    ws.print_options.horizontalCentered = True
    ws.oddFooter.center.text = " стр. &P от &N"
    ws.oddFooter.center.font = FONT
    ws.freeze_panes = "A4"
    ws.sheet_view.zoomScale = 75
    ws.sheet_view.selection[0].activeCell = "A1"
    ws.sheet_view.selection[0].sqref = "A1"
    wb.save(path)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    start, cpu = time.perf_counter(), time.process_time()
    write(data, sys.argv[2])
    print(f"{time.perf_counter() - start:.3f} {time.process_time() - cpu:.3f}")


if __name__ == "__main__":
    main()
