#!/usr/bin/python3
"""The peer of stats_bench: the same repair-time figures of a year file in
Python, with `sorted` for the nearest-rank percentiles and `statistics` for
nothing it would round differently (median_low is the nearest-rank median).

Usage: stats_python.py YEARFILE YEAR

Reads the file (Windows-1251), then times, leaving out the start of the
interpreter and the reading: per month and for the year, the faults
reported, the repair times of the valid cleared faults, their median
(statistics.median_low), 80th and 95th percentiles by nearest rank and the
shares within 24 and 48 hours. Prints the seconds, then the year's count of
timed faults and its 80th percentile in minutes, to compare with ours.
"""
import math
import statistics
import sys
import time
from datetime import datetime


def moment(date, hm):
    if len(date) != 10 or len(hm) != 5 or date[2] != "." or date[5] != "." or hm[2] != ":":
        return None
    try:
        return datetime(int(date[6:]), int(date[3:5]), int(date[:2]), int(hm[:2]), int(hm[3:]))
    except ValueError:
        return None


def rank(values, percent):
    return values[max(1, math.ceil(percent * len(values) / 100)) - 1]


def figures(lines, year):
    months = [[] for _ in range(13)]
    reported = [0] * 13
    for line in lines:
        if not line:
            continue
        f = line.split("^")
        if len(f) < 6:
            continue
        start = moment(f[0], f[1])
        if start is None or start.year != year:
            continue
        reported[start.month] += 1
        if not f[3]:
            continue
        end = moment(f[3], f[4])
        if end is None or end < start:
            continue
        minutes = int((end - start).total_seconds() // 60)
        months[start.month].append(minutes)
        months[0].append(minutes)
    out = []
    for values in months:
        values = sorted(values)
        if not values:
            out.append(None)
            continue
        out.append((statistics.median_low(values), rank(values, 80), rank(values, 95),
                    sum(v <= 1440 for v in values) / len(values),
                    sum(v <= 2880 for v in values) / len(values), len(values)))
    return out, reported


def main():
    path, year = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        # Not splitlines(): a stored line break (bytes 12 and 9) is no end of line.
        lines = f.read().decode("cp1251").split("\r\n")
    start = time.perf_counter()
    out, _ = figures(lines, year)
    seconds = time.perf_counter() - start
    print(seconds, out[0][5], out[0][1])


if __name__ == "__main__":
    main()
