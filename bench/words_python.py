#!/usr/bin/python3
"""The peer of words_bench: the same lists of a year file's entries in Python.

Usage: words_python.py YEARFILE [ROUNDS]

Reads the file (Windows-1251) once, then times, leaving out the start of the
interpreter and the reading: for the description, the cause and the
opposite side of every line of the year and the year before (the same
lines again), the entries counted by their casefolded text with a memo's
line breaks as spaces, each shown as first written, ordered by count and
then by text. Prints the median seconds and the counts of the causes and of
the descriptions.
"""
import statistics
import sys
import time
from collections import Counter

FIELDS = (2, 5, 6)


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


def main():
    path = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    with open(path, encoding="cp1251", errors="replace", newline="") as f:
        lines = [line for line in f.read().split("\r\n") if line]
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        lists = collect(lines)
        times.append(time.perf_counter() - start)
    print(f"python_words_two_years {statistics.median(times):.4f}")
    print(f"python_causes {len(lists[1])}")
    print(f"python_descriptions {len(lists[0])}")


main()
