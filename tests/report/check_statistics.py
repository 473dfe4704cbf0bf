#!/usr/bin/python3
"""Reads a statistics workbook with openpyxl and compares it with the figures.

Usage: check_statistics.py WORKBOOK EXPECTED_JSON

EXPECTED_JSON holds {"heading": text, "rows": [rows], "note": text,
"causes": [rows]}, and may hold "label_heading" (the first column's heading,
"Период" unless given) and "counts_chart" (the title of the chart of counts).
The rows are those of the table from row 4 on, the last one the total: 13 for
the months and the year, one a unit and the centre's for the units. A row
is [label, reported, cleared, open at the end, median, 80th, 95th
(minutes), within 24 h, within 48 h (percent), longest open (minutes)],
null for a figure that cannot be given (the sheet's "—"); a cause row is
[text, count, median minutes]. Besides the figures it checks the fonts, the
two charts and their series, and the print setup. Prints one line per difference and exits with 1 when there is
any.
"""
import datetime
import json
import re
import sys
import zipfile

import openpyxl

from readback import expect, print_problems, problems
from report_layout import FONT, FOOTER

DASH = "—"
UNITS_CHART = "Повреди по звена"


def minutes(value):
    if isinstance(value, datetime.timedelta):
        return round(value.total_seconds() / 60)
    if isinstance(value, datetime.time):
        return value.hour * 60 + value.minute
    if isinstance(value, (int, float)):
        return round(value * 24 * 60)
    return value


def check_figure(ws, ref, kind, wanted):
    cell = ws[ref]
    if wanted is None:
        expect(f"{ref}", cell.value, DASH)
        return
    if kind == "count":
        expect(f"{ref}", cell.value, wanted)
        expect(f"{ref} format", cell.number_format, "0")
    elif kind == "time":
        expect(f"{ref} (minutes)", minutes(cell.value), wanted)
        expect(f"{ref} format", cell.number_format, "[h]:mm")
    elif kind == "share":
        if not isinstance(cell.value, (int, float)) or abs(cell.value - wanted / 100) > 1e-9:
            problems.append(f"{ref}: {cell.value!r}, expected {wanted / 100!r}")
        expect(f"{ref} format", cell.number_format, "0.0%")
    expect(f"{ref} font", (cell.font.name, cell.font.sz), (FONT, 10))
    expect(f"{ref} borders", [cell.border.left.style, cell.border.top.style], ["thin", "thin"])


KINDS = ["count", "count", "count", "time", "time", "time", "share", "share", "share", "time"]


class Layout:
    """Rows (from 1) of the blocks of a table of n rows of figures."""

    def __init__(self, n):
        self.total = 3 + n
        self.note = self.total + 1
        self.causes_title = self.note + 2
        self.first_cause = self.causes_title + 2
        self.print_end = self.first_cause + 22  # the charts below the causes


def check_sheet(ws, expected, layout):
    expect("A1", ws["A1"].value, expected["heading"])
    expect("A1 font", (ws["A1"].font.name, ws["A1"].font.sz, bool(ws["A1"].font.b)), (FONT, 16, True))
    expect("title merged", "A1:K1" in {str(r) for r in ws.merged_cells.ranges}, True)
    expect("A2", ws["A2"].value, expected.get("label_heading", "Период"))
    expect("B3", ws["B3"].value, "Съобщени")
    for i, row in enumerate(expected["rows"]):
        r = 4 + i
        expect(f"A{r}", ws[f"A{r}"].value, row[0])
        expect(f"A{r} bold", bool(ws[f"A{r}"].font.b), r == layout.total)
        for c, (kind, wanted) in enumerate(zip(KINDS, row[1:])):
            check_figure(ws, f"{'BCDEFGHIJK'[c]}{r}", kind, wanted)
        p80 = row[5]
        hours = ws[f"L{r}"].value
        if p80 is None or r == layout.total:
            expect(f"L{r}", hours, None)
        elif hours is None or abs(hours - p80 / 60) > 1e-9:
            problems.append(f"L{r}: {hours!r}, expected {p80 / 60!r}")
    expect(f"A{layout.note}", ws[f"A{layout.note}"].value, expected["note"] or None)
    expect(f"A{layout.causes_title}", ws[f"A{layout.causes_title}"].value, "Най-чести причини")
    causes = expected["causes"] or [[DASH, None, None]]
    for i, (text, count, median) in enumerate(causes):
        r = layout.first_cause + i
        expect(f"A{r}", ws[f"A{r}"].value, text)
        check_figure(ws, f"H{r}", "count", count)
        check_figure(ws, f"I{r}", "time", median)
    expect("J3", ws["J3"].value, expected.get("term_heading", "В срок (24 ч)"))
    expect("L3", ws["L3"].value, "80 % (часове)")


def check_print(ws, layout):
    ps = ws.page_setup
    expect("paper", str(ps.paperSize), "9")
    expect("orientation", ps.orientation, "landscape")
    expect("fit to page", ws.sheet_properties.pageSetUpPr.fitToPage, True)
    expect("pages wide", ps.fitToWidth in (None, 1), True)  # 1 unless written
    expect("pages tall", ps.fitToHeight, 0)
    expect("print titles", ws.print_title_rows, "$1:$3")
    expect("print area", ws.print_area, [f"$A$1:$K${layout.print_end}"])
    expect("footer", ws.oddFooter.center.text is not None, True)
    expect("centred", ws.print_options.horizontalCentered, True)


def check_charts(path, layout, counts_title):
    with zipfile.ZipFile(path) as z:
        charts = sorted(n for n in z.namelist() if re.fullmatch(r"xl/charts/chart\d+\.xml", n))
        expect("charts", len(charts), 2)
        xml = {n: z.read(n).decode("utf-8") for n in charts}
    refs = lambda text: re.findall(r"<c:f>([^<]*)</c:f>", text)
    # The counts, then the hours: a line of the months, columns of the units.
    bar, line = (list(xml.values()) + ["", ""])[:2]
    expect("bar chart", "<c:barChart>" in bar, True)
    kind = "<c:barChart>" if counts_title == UNITS_CHART else "<c:lineChart>"
    expect("chart of hours", kind in line, True)
    # The rows above the total.
    rows = lambda column: f"Sheet1!${column}$4:${column}${layout.total - 1}"
    expect("bar series", refs(bar), [rows("A"), rows("B"), rows("A"), rows("C")])
    expect("line series", refs(line), [rows("A"), rows("L")])
    if counts_title is not None:
        expect("bar chart title", counts_title in bar, True)


def main():
    path, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    wb = openpyxl.load_workbook(path)
    expect("sheets", len(wb.worksheets), 1)
    ws = wb.worksheets[0]
    layout = Layout(len(expected["rows"]))
    check_sheet(ws, expected, layout)
    check_print(ws, layout)
    check_charts(path, layout, expected.get("counts_chart"))
    sys.exit(print_problems())


if __name__ == "__main__":
    main()
