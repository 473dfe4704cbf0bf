"""What the checkers that read a written workbook back share: the list of
differences found and the comparison that adds to it, and their end."""

problems = []


def expect(what, actual, wanted):
    if actual != wanted:
        problems.append(f"{what}: {actual!r}, expected {wanted!r}")


def print_problems():
    """Prints one line per difference; 1 when there is any, else 0."""
    for p in problems:
        print(p)
    return 1 if problems else 0
