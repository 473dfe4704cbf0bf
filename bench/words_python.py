#!/usr/bin/python3
"""The peer of words_bench: the same lists of a year file's entries in Python.

Usage: words_python.py YEARFILE [ROUNDS]

Reads the file (Windows-1251) once, then times, leaving out the start of the
interpreter and the reading: for the description, the cause and the
opposite side of every line of the year and the year before (the same
lines again), the entries counted by their casefolded text with a memo's
line breaks as spaces, each shown as first written, ordered by count and
then by text; and the new description of words_bench typed letter by
letter, each keystroke's first ten descriptions that hold it. Prints the
median seconds, the slowest keystroke's and the counts of the causes and of
the descriptions.
"""
import statistics
import sys
import time
from collections import Counter

FIELDS = (2, 5, 6)
NEW_DESCRIPTION = "Няма връзка по направление АТЦ Изток - АТЦ Юг"


def collect(lines):
    lists = []
    for f in FIELDS:
        counts = Counter()
        first = {}
        for year in (lines, lines):
            for line in year:
                fields = line.split("^")
                if len(fields) <= f or not fields[f]:
                    continue
                shown = fields[f].replace("\x0c\t", " ").replace("\x0c", " ").replace("\t", " ")
                key = shown.casefold()
                counts[key] += 1
                first.setdefault(key, shown)
        lists.append(sorted(counts.items(), key=lambda kv: (-kv[1], kv[0])))
    return lists


def slowest_keystroke(descriptions):
    """The slowest offer while NEW_DESCRIPTION is typed, and the last one's size."""
    keys = [key for key, _ in descriptions]
    slowest = 0
    offered = []
    for n in range(1, len(NEW_DESCRIPTION) + 1):
        start = time.perf_counter()
        typed = NEW_DESCRIPTION[:n].casefold()
        offered = []
        for key in keys:
            if typed in key:
                offered.append(key)
                if len(offered) == 10:
                    break
        slowest = max(slowest, time.perf_counter() - start)
    return slowest, len(offered)


def main():
    path = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    with open(path, encoding="cp1251", errors="replace", newline="") as f:
        lines = [line for line in f.read().split("\r\n") if line]
    times = []
    keystrokes = []
    for _ in range(rounds):
        start = time.perf_counter()
        lists = collect(lines)
        times.append(time.perf_counter() - start)
        slowest, last_offered = slowest_keystroke(lists[0])
        keystrokes.append(slowest)
    print(f"python_words_two_years {statistics.median(times):.4f}")
    print(f"python_typing_slowest_keystroke {statistics.median(keystrokes):.6f}")
    print(f"python_typing_last_offered {last_offered}")
    print(f"python_causes {len(lists[1])}")
    print(f"python_descriptions {len(lists[0])}")


main()
