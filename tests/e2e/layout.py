"""Where Quendar's components sit, in pixels of the main window's client area.

The window has a fixed layout, so a click can be aimed from this table alone.
Each entry is (parent, left, top, width, height); a parent names the panel or
group box the position is relative to, None the window itself. The floating
panels are listed at the places they take at start-up.
"""

PLACES = {
    # The main window.
    "Label2": (None, 215, 178, 250, 17),  # sized to its text; only its left part is sure
    "ImageSet": (None, 520, 4, 32, 32),
    "Label17": (None, 312, 40, 270, 20),
    "TVData": (None, 12, 8, 189, 185),
    "SGData": (None, 7, 207, 738, 490),
    "Badd": (None, 537, 176, 131, 20),
    "Bdel": (None, 681, 176, 60, 20),
    "Bundo": (None, 537, 149, 65, 20),
    "Bredo": (None, 609, 149, 65, 20),
    "SEyear": (None, 220, 9, 61, 22),
    "Bopen": (None, 308, 11, 60, 20),
    "PanelSetings": (None, 192, 200, 449, 242),
    "Bsave": (None, 375, 11, 60, 20),
    "Bexport": (None, 445, 11, 60, 20),
    "Bprint": (None, 568, 11, 60, 20),
    "Bpdf": (None, 635, 11, 60, 20),
    "LabelSearch": (None, 215, 152, 45, 13),  # sized to its text; only its left part is sure
    "Esearch": (None, 268, 149, 250, 20),
    "GBsave": (None, 210, 70, 542, 44),
    "panel_Detaili": (None, 128, 56, 489, 377),
    # The detail panel.
    "gb_in": ("panel_Detaili", 16, 10, 217, 167),
    "gb_out": ("panel_Detaili", 253, 10, 217, 167),
    "ed_inDate": ("gb_in", 10, 18, 79, 21),
    "ed_inHM": ("gb_in", 10, 42, 60, 21),
    "memo_in": ("gb_in", 8, 90, 202, 70),
    "ed_outDate": ("gb_out", 10, 18, 79, 21),
    "ed_outHM": ("gb_out", 10, 42, 60, 21),
    "memo_out": ("gb_out", 8, 90, 202, 70),
    "ed_atc": ("panel_Detaili", 16, 192, 343, 21),
    "memo_note": ("panel_Detaili", 17, 242, 455, 89),
    "btn_save": ("panel_Detaili", 189, 343, 60, 20),
    "btn_close": ("panel_Detaili", 261, 343, 60, 20),
    # The settings panel.
    "GBftp": ("PanelSetings", 16, 6, 217, 144),
    "EftpHost": ("GBftp", 10, 18, 121, 21),
    "EftpUser": ("GBftp", 10, 42, 121, 21),
    "EftpPass": ("GBftp", 10, 65, 121, 21),
    "EftpDir": ("GBftp", 10, 89, 121, 21),
    "ChBftpPassMode": ("GBftp", 10, 120, 97, 17),
    "EfileSuffix": ("PanelSetings", 252, 38, 105, 21),
    "Esection": ("PanelSetings", 252, 72, 105, 21),
    "BsetSave": ("PanelSetings", 271, 124, 60, 20),
    "BsetCancel": ("PanelSetings", 359, 124, 60, 20),
    "ChBftpTls": ("PanelSetings", 26, 158, 200, 17),
    "EftpFingerprint": ("PanelSetings", 140, 180, 279, 21),
}

# The grid: a one-pixel frame, then the heading row and the rows, 18 pixels
# high each; the column widths of the six columns (the last one hidden).
GRID_FRAME = 1
GRID_ROW_HEIGHT = 18
GRID_COLUMN_WIDTHS = (35, 98, 240, 98, 240, 0)

# The tree's year node is its first item, at the very top. With the year
# expanded its twelve months follow, and after them the top-level node of the
# open faults, the tree's last item. The tree is 185 pixels high, so that node
# may lie below its visible part: scenarios reach it with the keyboard (a click
# in the tree, then End) and read the items' texts through the accessibility
# interface rather than aiming at a row.
TREE_FIRST_ITEM_CENTRE = (60, 15)


def rect(name):
    """The component's (left, top, width, height) in the window's client area."""
    parent, left, top, width, height = PLACES[name]
    while parent is not None:
        parent, parent_left, parent_top, _, _ = PLACES[parent]
        left += parent_left
        top += parent_top
    return left, top, width, height


def centre(name):
    left, top, width, height = rect(name)
    return left + width // 2, top + height // 2


def spin_up_centre(name):
    """The up arrow of a spin box: the upper half of its right end."""
    left, top, width, height = rect(name)
    return left + width - 8, top + height // 4


def spin_down_centre(name):
    left, top, width, height = rect(name)
    return left + width - 8, top + height - height // 4 - 1


def _column_left(column):
    left = rect("SGData")[0] + GRID_FRAME
    return left + sum(GRID_COLUMN_WIDTHS[:column])


def grid_heading_centre(column):
    """The middle of the heading cell of a column (0 to 4)."""
    top = rect("SGData")[1] + GRID_FRAME
    return _column_left(column) + GRID_COLUMN_WIDTHS[column] // 2, top + GRID_ROW_HEIGHT // 2


def grid_row_top(row):
    """The top pixel row of a grid row (rows counted from 1 under the heading)."""
    return rect("SGData")[1] + GRID_FRAME + row * GRID_ROW_HEIGHT


def grid_cell_centre(row, column):
    return (_column_left(column) + GRID_COLUMN_WIDTHS[column] // 2,
            grid_row_top(row) + GRID_ROW_HEIGHT // 2)
