"""The layout of the report workbook, for the Python programs that read or
write one: tests/report/check_report.py and bench/report_openpyxl.py. The
statistics workbook has the same font and footer (tests/report/check_statistics.py)."""

FONT = "Times New Roman CYR"
BLACK, RED, YELLOW, GREEN, GREY = "FF000000", "FFFF0000", "FFFFFF00", "FF008000", "FFC0C0C0"
# Columns A to G, in characters as the user sees them (without the padding).
WIDTHS = [11.0, 9.0, 35.71, 27.14, 11.0, 9.0, 37.57]
# Row 2: over A:C, D and E:G.
GROUPS = ["Завеждане на повреда", "Отсрещна централа", "Отстраняване на повреда"]
# Row 3: one a column.
HEADINGS = [
    "дата месец година", "час минути",
    "състояние на съоръженията констатирано от дежурния техник",
    "име на техник информиран за повредата", "дата месец година", "час минути",
    "причина за повредата констатирано от дежурния техник",
]
# Heights in points of row 1 (the title), row 2 (the groups) and row 3 (the headings).
TOP_ROW_HEIGHTS = {1: 26.25, 2: 19.75, 3: 40.5}
# A data row: the sheet's default height, and a line's height in a taller one.
LINE_HEIGHT, DEFAULT_HEIGHT = 12.75, 15.0
FOOTER = '&C&"Times New Roman CYR" стр. &P от &N'
# The centre's report: column H holds each fault's unit, its heading over rows 2 and 3.
UNIT_HEADING, UNIT_WIDTH = "Звено", 16.0
