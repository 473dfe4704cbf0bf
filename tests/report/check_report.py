#!/usr/bin/python3
"""Reads a report workbook with openpyxl and compares it with the report table.

Usage: check_report.py WORKBOOK EXPECTED_JSON

EXPECTED_JSON holds {"heading": text, "rows": [[seven texts], ...]} and may
hold "row_heights": {"worksheet row": points} for data rows whose height is
known, and "units": [text, ...], one a row, for the centre's report with its
unit column H. Prints one line per difference and exits with 1 when there is any.
"""
import json
import re
import sys
import zipfile
from xml.etree import ElementTree

import openpyxl
from openpyxl.utils import get_column_letter

from report_layout import (BLACK, DEFAULT_HEIGHT, FONT, FOOTER, GREEN, GREY, GROUPS, HEADINGS,
                           LINE_HEIGHT, RED, TOP_ROW_HEIGHTS, UNIT_HEADING, UNIT_WIDTH, WIDTHS,
                           YELLOW)
from readback import expect, print_problems, problems

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"

def colour(c):
    return c.rgb if c is not None and c.type == "rgb" else repr(c)


def check_cell(ws, ref, size, bold, color, fill, borders, wrap):
    cell = ws[ref]
    f = cell.font
    expect(f"{ref} font name", f.name, FONT)
    expect(f"{ref} font size", f.sz, size)
    expect(f"{ref} bold", bool(f.b), bold)
    expect(f"{ref} font colour", colour(f.color), color)
    if fill:
        expect(f"{ref} fill", (cell.fill.fill_type, colour(cell.fill.fgColor)), ("solid", GREY))
    else:
        expect(f"{ref} fill", cell.fill.fill_type, None)
    sides = [cell.border.left.style, cell.border.right.style, cell.border.top.style,
             cell.border.bottom.style]
    expect(f"{ref} borders", sides, ["thin"] * 4 if borders else [None] * 4)
    expect(f"{ref} alignment", (cell.alignment.horizontal, cell.alignment.vertical),
           ("center", "center"))
    expect(f"{ref} wrap", bool(cell.alignment.wrap_text), wrap)
    expect(f"{ref} number format", cell.number_format, "@")


def stored_texts(path):
    """The text of every cell as stored, with the file format's _xHHHH_ escapes
    decoded in one pass (openpyxl decodes only some of them)."""
    def decoded(text):
        return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)

    with zipfile.ZipFile(path) as z:
        sheet = ElementTree.fromstring(z.read("xl/worksheets/sheet1.xml"))
        names = z.namelist()
        sst = (ElementTree.fromstring(z.read("xl/sharedStrings.xml"))
               if "xl/sharedStrings.xml" in names else None)
    strings = []
    if sst is not None:
        for si in sst.findall(f"{{{MAIN_NS}}}si"):
            strings.append("".join(t.text or "" for t in si.iter(f"{{{MAIN_NS}}}t")))
    texts = {}
    for c in sheet.iter(f"{{{MAIN_NS}}}c"):
        v = c.find(f"{{{MAIN_NS}}}v")
        inline = c.find(f"{{{MAIN_NS}}}is")
        if c.get("t") == "s" and v is not None:
            texts[c.get("r")] = decoded(strings[int(v.text)])
        elif c.get("t") == "inlineStr" and inline is not None:
            texts[c.get("r")] = decoded("".join(t.text or "" for t in inline.iter(f"{{{MAIN_NS}}}t")))
        elif v is not None:
            texts[c.get("r")] = v.text  # not a text cell: the type check reports it
    return texts


def check_value(ws, texts, ref, text):
    value = texts.get(ref)
    wanted = text if text != "" else None
    expect(f"{ref} value", value, wanted)
    if value is not None:
        expect(f"{ref} type", ws[ref].data_type, "s")


def check_merged_styles(path, last, columns):
    """openpyxl keeps the format of a merged range's first cell only: the
    stored style of every other cell must be that of the first."""
    with zipfile.ZipFile(path) as z:
        xml = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    styles = dict(re.findall(r'<c r="([A-Z]+[0-9]+)"[^>]*? s="([0-9]+)"', xml))
    title = "BCDEFGH"[:columns - 1]
    for first, others in (("A1", title), ("A2", "BC"), ("E2", "FG")):
        row = first[1:]
        for letter in others:
            expect(f"{letter}{row} style", styles.get(f"{letter}{row}"), styles.get(first))
    if columns == 8:
        expect("H3 style", styles.get("H3"), styles.get("H2"))
    for r in range(1, last + 1):
        for c in range(1, columns + 1):
            ref = f"{get_column_letter(c)}{r}"
            if ref not in styles:
                problems.append(f"{ref} has no formatted cell")


def check_blocks(ws, texts, heading, rows, units):
    """rows are the data rows with the unit last when there is a unit column."""
    m = len(rows)
    last = m + 4
    columns = 8 if units else 7
    end = get_column_letter(columns)
    merged = ["A1:G1", "A2:C2", "E2:G2"] if not units else ["A1:H1", "A2:C2", "E2:G2", "H2:H3"]
    expect("merged ranges", sorted(str(r) for r in ws.merged_cells.ranges), sorted(merged))
    expect("used range", ws.dimensions, f"A1:{end}{last}")
    check_value(ws, texts, "A1", heading)
    for ref, text in zip(["A2", "D2", "E2"], GROUPS):
        check_value(ws, texts, ref, text)
    for c, text in enumerate(HEADINGS, start=1):
        check_value(ws, texts, f"{get_column_letter(c)}3", text)
    for k, row in enumerate(rows, start=4):
        for c, text in enumerate(row, start=1):
            check_value(ws, texts, f"{get_column_letter(c)}{k}", text)
    for c in range(1, columns + 1):
        check_value(ws, texts, f"{get_column_letter(c)}{last}", "")

    check_cell(ws, "A1", 16, True, BLACK, False, False, False)
    check_cell(ws, "A2", 12, True, RED, True, True, False)
    check_cell(ws, "D2", 12, True, YELLOW, True, True, False)
    check_cell(ws, "E2", 12, True, GREEN, True, True, False)
    if units:
        check_value(ws, texts, "H2", UNIT_HEADING)
        check_value(ws, texts, "H3", "")
        check_cell(ws, "H2", 12, True, BLACK, True, True, True)
    for c in range(1, columns + 1):
        letter = get_column_letter(c)
        for r in range(3 if c < 8 else 4, last + 1):
            check_cell(ws, f"{letter}{r}", 10, False, BLACK, False, True, True)


def check_sizes(ws, rows, known_heights):
    # A row without a height of its own has the sheet's default height.
    default = ws.sheet_format.defaultRowHeight
    expect("default row height", default, DEFAULT_HEIGHT)
    heights = {r: ws.row_dimensions[r].height or default for r in range(1, len(rows) + 5)}
    for r, height in TOP_ROW_HEIGHTS.items():
        expect(f"row {r} height", heights[r], height)
    for k, row in enumerate(rows, start=4):
        lines = max(text.count("\n") + 1 for text in row)
        least = max(DEFAULT_HEIGHT, min(409.0, lines * LINE_HEIGHT))
        if heights[k] is None or heights[k] < least:
            problems.append(f"row {k} height {heights[k]!r} shows fewer than {lines} lines")
    for row, height in known_heights.items():
        expect(f"row {row} height", heights[int(row)], height)
    widths = WIDTHS + ([UNIT_WIDTH] if len(rows[0]) == 8 else [])
    for c, width in enumerate(widths, start=1):
        stored = ws.column_dimensions[get_column_letter(c)].width
        # The stored width includes the cell padding of 5 pixels at 7 pixels a character.
        shown = round((round(stored * 7) - 5) / 7, 2)
        expect(f"column {get_column_letter(c)} width", shown, width)


def check_page(ws, path):
    expect("paper size", ws.page_setup.paperSize, 9)
    expect("orientation", ws.page_setup.orientation, "landscape")
    # One page wide (the file format's default, left out) and as many tall as
    # the rows need.
    wide = ws.page_setup.fitToWidth
    expect("fit to pages (on, wide, tall)",
           (ws.sheet_properties.pageSetUpPr.fitToPage, 1 if wide is None else wide,
            ws.page_setup.fitToHeight), (True, 1, 0))
    expect("print title rows", str(ws.print_title_rows).replace("$", ""), "1:3")
    m = ws.page_margins
    expect("margins (left, right, top, bottom, header, footer) in inches",
           (m.left, m.right, m.top, m.bottom, m.header, m.footer),
           (0.25, 0.25, 0.5, 1.0, 0.25, 0.75))
    expect("print grid lines", bool(ws.print_options.gridLines), False)
    expect("centred horizontally", ws.print_options.horizontalCentered, True)
    expect("footer centre font", ws.oddFooter.center.font, FONT)
    expect("footer centre text", ws.oddFooter.center.text, " стр. &P от &N")
    expect("footer left", ws.oddFooter.left.text, None)
    expect("footer right", ws.oddFooter.right.text, None)
    with zipfile.ZipFile(path) as z:
        sheet = ElementTree.fromstring(z.read("xl/worksheets/sheet1.xml"))
    stored = sheet.find(f"{{{MAIN_NS}}}headerFooter/{{{MAIN_NS}}}oddFooter")
    expect("footer as stored", stored.text if stored is not None else None, FOOTER)
    expect("frozen panes", ws.freeze_panes, "A4")
    expect("zoom", ws.sheet_view.zoomScale, 75)
    expect("selected cell", [s.activeCell for s in ws.sheet_view.selection if s.activeCell], ["A1"])


def main():
    path, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    wb = openpyxl.load_workbook(path)
    expect("worksheets", len(wb.worksheets), 1)
    ws = wb.worksheets[0]
    units = expected.get("units", [])
    rows = expected["rows"]
    if units:
        expect("units", len(units), len(rows))
        rows = [row + [unit] for row, unit in zip(rows, units)]
    check_blocks(ws, stored_texts(path), expected["heading"], rows, units)
    check_merged_styles(path, len(rows) + 4, 8 if units else 7)
    check_sizes(ws, rows, expected.get("row_heights", {}))
    check_page(ws, path)
    if not problems:
        print("report checked")
    return print_problems()


if __name__ == "__main__":
    sys.exit(main())
