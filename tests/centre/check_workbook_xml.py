#!/usr/bin/python3
"""Checks that every XML part of a workbook is well-formed and that a text
reaches the sheet and every chart as it is.

Usage: check_workbook_xml.py WORKBOOK TEXT

Each part is parsed with Python's own XML parser, the workbook is loaded with
openpyxl, TEXT must be a cell of the sheet and a category of each chart, and
no part may hold a character that XML 1.0 forbids. Prints one line per
problem and exits with 1 when there is any.
"""
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

workbook, text = sys.argv[1], sys.argv[2]
problems = []
FORBIDDEN = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")
C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"

charts = 0
with zipfile.ZipFile(workbook) as z:
    for name in z.namelist():
        if not (name.endswith(".xml") or name.endswith(".rels")):
            continue
        raw = z.read(name)
        try:
            root = ET.fromstring(raw)
        except ET.ParseError as error:
            problems.append(f"{name}: not well-formed: {error}")
            continue
        if FORBIDDEN.search(raw.decode("utf-8", "replace")):
            problems.append(f"{name}: holds a character XML forbids")
        if name.startswith("xl/charts/chart"):
            charts += 1
            categories = [v.text for cat in root.iter(C + "cat") for v in cat.iter(C + "v")]
            if text not in categories:
                problems.append(f"{name}: categories {categories!r} lack {text!r}")
if charts == 0:
    problems.append("no chart in the workbook")

try:
    sheet = openpyxl.load_workbook(workbook).active
    cells = [c.value for row in sheet.iter_rows() for c in row]
    if text not in cells:
        problems.append(f"the sheet lacks a cell {text!r}")
except Exception as error:  # openpyxl refuses the workbook
    problems.append(f"openpyxl: {error}")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
