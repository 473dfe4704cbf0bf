"""Reads what Quendar shows through AT-SPI, the accessibility interface of the
desktop (what a screen reader reads). Only reading: every action of the suite
goes through the X server as real input.

Imported once the session's D-Bus and X display are in the environment.
"""

import pyatspi

_SKIP_CHILDREN_OF = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
                     pyatspi.ROLE_LIST}


def _desktop():
    return pyatspi.Registry.getDesktop(0)


def _application(pid):
    desktop = _desktop()
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def _children(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child


def _walk(acc):
    yield acc
    if acc.getRole() in _SKIP_CHILDREN_OF:
        return
    for child in _children(acc):
        yield from _walk(child)


def _showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def _centre(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def _safe(fn):
    """AT-SPI objects vanish while we look (a box closing): treat as not there."""
    def wrapper(*args, **kwargs):
        try:
            return fn(*args, **kwargs)
        except Exception:
            return None
    return wrapper


@_safe
def box(pid):
    """The message box the program shows, or None: its title, its text (the
    label's text exactly, line breaks included) and its buttons' centres."""
    app = _application(pid)
    if app is None:
        return None
    for top in _children(app):
        if top.getRole() != pyatspi.ROLE_ALERT or not _showing(top):
            continue
        texts, buttons = [], {}
        for acc in _walk(top):
            role = acc.getRole()
            if role == pyatspi.ROLE_LABEL and acc.name:
                texts.append(acc.name)
            elif role == pyatspi.ROLE_PUSH_BUTTON and _showing(acc):
                buttons[acc.name.replace("&", "")] = _centre(acc)
        if not buttons:
            return None  # not laid out yet
        return {"title": top.name, "text": "\n".join(texts), "buttons": buttons}
    return None


@_safe
def top_levels(pid):
    """(role name, name) of every top-level window the program shows."""
    app = _application(pid)
    if app is None:
        return []
    return [(top.getRoleName(), top.name) for top in _children(app) if _showing(top)]


@_safe
def showing(pid, name):
    """Whether a component with this accessible name (a label's or a button's
    text, a group box's title) is on screen."""
    app = _application(pid)
    if app is None:
        return False
    for top in _children(app):
        for acc in _walk(top):
            if acc.name == name and _showing(acc):
                return True
    return False


@_safe
def text_at(pid, x, y):
    """The text of the edit that covers the screen point (x, y)."""
    app = _application(pid)
    if app is None:
        return None
    for top in _children(app):
        for acc in _walk(top):
            if acc.getRole() not in (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT,
                                     pyatspi.ROLE_ENTRY):
                continue
            if not _showing(acc):
                continue
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if e.x <= x < e.x + e.width and e.y <= y < e.y + e.height:
                return acc.queryText().getText(0, -1)
    return None


def _first_showing(pid, roles):
    app = _application(pid)
    if app is None:
        return None
    for top in _children(app):
        for acc in _walk(top):
            if acc.getRole() in roles and _showing(acc):
                return acc
    return None


@_safe
def tree_items(pid):
    """The texts of the tree's items in their order, those scrolled out of
    view included (every item of an expanded node is listed)."""
    tree = _first_showing(pid, (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE))
    if tree is None:
        return None
    return [item.name for item in _children(tree)
            if item.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM)]


@_safe
def grid_rows(pid, columns):
    """The filled rows of the grid, each as the texts of the given columns;
    the blank rows that pad the grid are left out."""
    grid = _first_showing(pid, (pyatspi.ROLE_TABLE,))
    if grid is None:
        return None
    table = grid.queryTable()
    rows = []
    for r in range(table.nRows):
        cells = [table.getAccessibleAt(r, c).name for c in columns]
        if any(cell.strip() for cell in cells):
            rows.append(cells)
    return rows


@_safe
def table_rows(pid, number, columns):
    """The rows of the number-th table on screen (0 the first, in the order
    of the window's widgets), each as the texts of the given columns."""
    app = _application(pid)
    if app is None:
        return None
    tables = [acc for top in _children(app) for acc in _walk(top)
              if acc.getRole() == pyatspi.ROLE_TABLE and _showing(acc)]
    if number >= len(tables):
        return None
    table = tables[number].queryTable()
    return [[table.getAccessibleAt(r, c).name for c in columns] for r in range(table.nRows)]


@_safe
def label_at(pid, x, y):
    """The text of the label that covers the screen point (x, y)."""
    app = _application(pid)
    if app is None:
        return None
    for top in _children(app):
        for acc in _walk(top):
            if acc.getRole() != pyatspi.ROLE_LABEL or not _showing(acc):
                continue
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if e.x <= x < e.x + e.width and e.y <= y < e.y + e.height:
                return acc.name
    return None


@_safe
def gauge(pid):
    """The progress gauge on screen, or None when none shows."""
    return _first_showing(pid, (pyatspi.ROLE_PROGRESS_BAR,))


@_safe
def gauge_reading(found):
    """The value of a gauge found by gauge(), or None once it no longer shows."""
    if not _showing(found):
        return None
    return found.queryValue().currentValue


_ROLES = {"button": pyatspi.ROLE_PUSH_BUTTON, "tree": pyatspi.ROLE_TREE,
          "tree table": pyatspi.ROLE_TREE_TABLE, "table": pyatspi.ROLE_TABLE,
          "entry": pyatspi.ROLE_TEXT, "spin button": pyatspi.ROLE_SPIN_BUTTON}


@_safe
def centre_of(pid, role, name=None):
    """The screen centre of the first showing component of the role (a key of
    _ROLES) with that accessible name (any name when None), or None."""
    app = _application(pid)
    if app is None:
        return None
    wanted = _ROLES[role]
    for top in _children(app):
        for acc in _walk(top):
            if acc.getRole() == wanted and _showing(acc) and (name is None or acc.name == name):
                return _centre(acc)
    return None
