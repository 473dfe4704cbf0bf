#!/usr/bin/python3
"""Writes the report workbook with openpyxl, for comparison with report_bench.

Usage: report_openpyxl.py ROWS_JSON WORKBOOK
Prints the seconds spent building and saving the workbook: elapsed, then CPU.
"""
import json
import sys
import time

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.utils import get_column_letter
from openpyxl.worksheet.properties import PageSetupProperties  # noqa: F401 (loaded before timing)

FONT = "Times New Roman CYR"
WIDTHS = [11.0, 9.0, 35.71, 27.14, 11.0, 9.0, 37.57]
GROUPS = ["Завеждане на повреда", "Отсрещна централа", "Отстраняване на повреда"]
HEADINGS = [
    "дата месец година", "час минути",
    "състояние на съоръженията констатирано от дежурния техник",
    "име на техник информиран за повредата", "дата месец година", "час минути",
    "причина за повредата констатирано от дежурния техник",
]


def write(data, path):
    wb = Workbook()
    ws = wb.active
    thin = Side(style="thin")
    box = Border(left=thin, right=thin, top=thin, bottom=thin)
    centred = Alignment(horizontal="center", vertical="center")
    wrapped = Alignment(horizontal="center", vertical="center", wrap_text=True)
    grey = PatternFill(fill_type="solid", fgColor="FFC0C0C0")
    table_font = Font(name=FONT, size=10, color="FF000000")

    def style(cell, font, alignment=centred, border=None, fill=None):
        cell.font = font
        cell.alignment = alignment
        cell.number_format = "@"
        if border:
            cell.border = border
        if fill:
            cell.fill = fill

    ws.merge_cells("A1:G1")
    ws.row_dimensions[1].height = 26.25
    for c in range(1, 8):
        style(ws.cell(1, c), Font(name=FONT, size=16, color="FF000000", bold=True))
    ws["A1"] = data["heading"]

    ws.merge_cells("A2:C2")
    ws.merge_cells("E2:G2")
    ws.row_dimensions[2].height = 19.75
    for c in range(1, 8):
        colour = "FFFF0000" if c <= 3 else "FFFFFF00" if c == 4 else "FF008000"
        style(ws.cell(2, c), Font(name=FONT, size=12, color=colour, bold=True), border=box, fill=grey)
    ws["A2"], ws["D2"], ws["E2"] = GROUPS

    ws.row_dimensions[3].height = 40.5
    for c, text in enumerate(HEADINGS, start=1):
        cell = ws.cell(3, c, text)
        style(cell, table_font, wrapped, box)

    for c, width in enumerate(WIDTHS, start=1):
        # The width as stored includes 5 pixels of padding at 7 pixels a character.
        ws.column_dimensions[get_column_letter(c)].width = (int(width * 7 + 0.5) + 5) / 7

    rows = data["rows"]
    for k, row in enumerate(rows, start=4):
        if row["height"] != 15.0:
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
