#!/usr/bin/python3
"""Runs the benchmark rounds for bench/run.sh and prints the table.

Each round runs every step once, ours and then its peer, so that both meet
the same load on the machine; the table shows the medians of the rounds.
Our figures are timed inside the benchmark programs; a peer's is timed
around its process (a Python peer times itself, leaving out the start of
the interpreter, as ours leave out the start of the program).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FTP_SERVER = os.path.join(HERE, "..", "tests", "support", "ftp_server.py")

PYTHON_OPEN = """
import sys, time
start = time.perf_counter()
with open(sys.argv[1], "rb") as f:
    lines = f.read().decode("cp1251").splitlines()
print(time.perf_counter() - start)
"""

PYTHON_SEARCH = """
import sys, time
with open(sys.argv[1], "rb") as f:
    lines = [line.casefold() for line in f.read().decode("cp1251").splitlines()]
key = sys.argv[2].casefold()
start = time.perf_counter()
found = [i for i, line in enumerate(lines) if key in line]
print(time.perf_counter() - start)
"""


def figures(command):
    """Runs one of our benchmarks; returns its "key value" lines as a dict."""
    done = subprocess.run(command, check=True, capture_output=True, text=True)
    return {k: float(v) for k, v in (line.split() for line in done.stdout.splitlines())}


def check_same_figures(ours, timed, p80):
    """Our statistics and the Python peer's must agree before their times are compared."""
    if (int(ours["stats_timed"]), int(ours["stats_p80_minutes"])) != (timed, p80):
        sys.exit(f"stats_bench and stats_python.py differ: {ours} against {timed} faults, "
                 f"80th percentile {p80} min")


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start


class FtpServer:
    def __init__(self, root):
        os.makedirs(os.path.join(root, "upload"), exist_ok=True)
        self.process = subprocess.Popen(
            ["/usr/bin/python3", FTP_SERVER, "--root", root, "--transcript", os.devnull],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = self.process.stdout.readline().split()[1]

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="the folder of the built benchmarks")
    parser.add_argument("--file", help="a year file to measure instead of generated faults")
    parser.add_argument("--faults", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--text", choices=["plain", "memo", "both"], default="both",
                        help="the generator's kind of text; both gives a table for each")
    args = parser.parse_args()
    bin_dir = args.bin
    texts = [None] if args.file else (["plain", "memo"] if args.text == "both" else [args.text])
    for number, text in enumerate(texts):
        if number:
            print()
        work = tempfile.mkdtemp(prefix="quendar-bench-")
        try:
            run(args, bin_dir, work, text)
        finally:
            shutil.rmtree(work, ignore_errors=True)


def run(args, bin_dir, work, text):
    year_file = os.path.join(work, "2024.dat")
    if args.file:
        year_file = os.path.join(work, os.path.basename(args.file))
        shutil.copyfile(args.file, year_file)
    else:
        subprocess.run([os.path.join(bin_dir, "make_year"), "--out", year_file,
                        "--faults", str(args.faults), "--text", text], check=True)
    size = os.path.getsize(year_file)
    with open(year_file, "rb") as f:
        faults = f.read().count(b"\n")
    utf8_file = os.path.join(work, "year.utf8")
    with open(year_file, "rb") as src, open(utf8_file, "wb") as dst:
        dst.write(src.read().decode("cp1251", errors="replace").encode("utf-8"))

    ours = lambda name, *extra: figures([os.path.join(bin_dir, name), "--file", year_file, *extra])
    rows_json = os.path.join(work, "rows.json")
    ours("report_bench", "--json", rows_json)
    archive = os.path.join(work, "ours.zip")
    ours("archive_bench", "--out", archive)
    server = FtpServer(os.path.join(work, "ftp"))

    results = {}

    def note(key, value):
        results.setdefault(key, []).append(value)

    try:
        for round_number in range(args.rounds):
            print(f"round {round_number + 1} of {args.rounds}", file=sys.stderr)
            sorted_ = ours("sort_bench")
            for key, value in sorted_.items():
                note(key, value)

            saved = ours("save_bench")
            note("save", saved["save"])
            note("save_merge", saved["save_merge"])
            note("save_peer", timed(["sort", "-f", "--parallel=1", "-o",
                                     os.path.join(work, "sorted.utf8"), utf8_file]))

            opened = ours("open_bench")
            note("open", opened["open"])
            note("memory", opened["memory_ratio"])
            peer = subprocess.run(["/usr/bin/python3", "-c", PYTHON_OPEN, year_file],
                                  check=True, capture_output=True, text=True)
            note("open_peer", float(peer.stdout))

            note("export", ours("export_bench")["export"])

            stalled = ours("stall_bench")
            for step in ("export", "save", "sort", "sort_in_turn"):
                note(f"stall_{step}", stalled[f"stall_{step}"])

            found = ours("find_bench")
            note("find_keystroke", found["find_keystroke_slowest"])
            note("find_first", found["find_first"])
            note("open_faults_node", found["open_faults_node"])
            peer = subprocess.run(["/usr/bin/python3", "-c", PYTHON_SEARCH, year_file, "кабел"],
                                  check=True, capture_output=True, text=True)
            note("find_peer", float(peer.stdout))
            note("statistics_node", found["statistics_node"])

            figured = ours("stats_bench")
            note("stats", figured["stats_median"])
            note("stats_after_edit", figured["stats_after_edit"])
            peer = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "stats_python.py"),
                                   year_file, "2024"], check=True, capture_output=True, text=True)
            peer_seconds, peer_timed, peer_p80 = peer.stdout.split()
            note("stats_peer", float(peer_seconds))
            check_same_figures(figured, int(peer_timed), int(peer_p80))

            reported = ours("report_bench")
            note("report", reported["report"])
            note("report_rows", reported["report_rows"])
            peer = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "report_openpyxl.py"),
                                   rows_json, os.path.join(work, "openpyxl.xlsx")],
                                  check=True, capture_output=True, text=True)
            note("report_peer", float(peer.stdout.split()[0]))

            packed = ours("archive_bench", "--out", archive)
            note("archive", packed["archive"])
            note("archive_bytes", packed["archive_bytes"])
            zipped = os.path.join(work, "zip9.zip")
            if os.path.exists(zipped):
                os.remove(zipped)
            note("archive_peer", timed(["zip", "-q", "-9", "-j", zipped, year_file]))
            note("archive_peer_bytes", os.path.getsize(zipped))

            note("upload", figures([os.path.join(bin_dir, "upload_bench"), "--file", archive,
                                    server.port])["upload"])
            note("upload_peer", timed(["curl", "-s", "-S", "--user", "user:secret", "-T", archive,
                                       f"ftp://127.0.0.1:{server.port}/upload/curl.zip"]))
    finally:
        server.close()

    print_table(results, faults, size, args.rounds, text)


HEADINGS = {1: "Време Откриване", 2: "Описание на повредата", 3: "Време Закриване",
            4: "Причина за повредата"}


def print_sort_table(m):
    """Each heading click from the year's order and one after another (1, 2, 3, 4)."""
    print("| heading click | from the year's order | one after another | aim | met |")
    print("|---|---|---|---|---|")
    for column, heading in HEADINGS.items():
        first = m[f"sort_column_{column}"]
        turn = m[f"sort_in_turn_{column}"]
        cells = [f"\"{heading}\" (column {column})",
                 f"{first:.3f} s (processor {m[f'sort_column_{column}_cpu']:.3f} s)",
                 f"{turn:.3f} s (processor {m[f'sort_in_turn_{column}_cpu']:.3f} s)",
                 "under 0.1 s", "yes" if max(first, turn) < 0.1 else "NO"]
        print("| " + " | ".join(cells) + " |")
    stall, stall_turn = m["stall_sort"], m["stall_sort_in_turn"]
    print(f"| longest stall of the event loop during the clicks | {stall:.3f} s | "
          f"{stall_turn:.3f} s | under 0.1 s | {'yes' if max(stall, stall_turn) < 0.1 else 'NO'} |")


def print_table(results, faults, size, rounds, text):
    m = {key: statistics.median(values) for key, values in results.items()}
    seconds = lambda v: f"{v:.3f} s"
    speedup = lambda peer, our: f"{m[peer] / m[our]:.2f}"
    rows = [
        ("sort the year node by a heading, slowest of the 4 columns, each from the year's order",
         seconds(m["sort_slowest"]), "—", "", "", "under 0.1 s", m["sort_slowest"] < 0.1),
        ("sort the year node by the 4 headings one after another, slowest click",
         seconds(m["sort_in_turn_slowest"]), "—", "", "", "under 0.1 s",
         m["sort_in_turn_slowest"] < 0.1),
        ("save: the file read again to check it, sort + atomic write", seconds(m["save"]),
         "GNU sort -f, bg_BG, 1 thread", seconds(m["save_peer"]), speedup("save_peer", "save"),
         "under 0.2 s", m["save"] < 0.2),
        ("save after another program changed the file: read, merge, sort + atomic write",
         seconds(m["save_merge"]), "GNU sort -f, bg_BG, 1 thread", seconds(m["save_peer"]),
         speedup("save_peer", "save_merge"), "under 0.3 s", m["save_merge"] < 0.3),
        ("open + list the year node, fresh process", seconds(m["open"]), "Python read + split",
         seconds(m["open_peer"]), speedup("open_peer", "open"), "under 0.1 s", m["open"] < 0.1),
        ("export of the year node", seconds(m["export"]), "—", "", "", "under 0.7 s",
         m["export"] < 0.7),
        ("longest stall of the event loop: export of the year node",
         seconds(m["stall_export"]), "—", "", "", "under 0.1 s", m["stall_export"] < 0.1),
        ("longest stall of the event loop: save, archive and delivery (no server set)",
         seconds(m["stall_save"]), "—", "", "", "under 0.1 s", m["stall_save"] < 0.1),
        ("longest stall of the event loop: a heading sort from the year's order",
         seconds(m["stall_sort"]), "—", "", "", "under 0.1 s", m["stall_sort"] < 0.1),
        ("longest stall of the event loop: the 4 headings one after another",
         seconds(m["stall_sort_in_turn"]), "—", "", "", "under 0.1 s",
         m["stall_sort_in_turn"] < 0.1),
        ("search: a keystroke, from the key to the grid painted, slowest after the first",
         seconds(m["find_keystroke"]), "Python: `in` over casefolded lines, scan only",
         seconds(m["find_peer"]), speedup("find_peer", "find_keystroke"), "under 0.05 s",
         m["find_keystroke"] < 0.05),
        ("search: the first keystroke after opening, the folded copy made",
         seconds(m["find_first"]), "—", "", "", "—", None),
        ("the open faults node chosen, the grid painted", seconds(m["open_faults_node"]), "—",
         "", "", "under 0.1 s", m["open_faults_node"] < 0.1),
        ("the statistics node chosen, its figures drawn and painted",
         seconds(m["statistics_node"]), "—", "", "", "under 0.05 s", m["statistics_node"] < 0.05),
        ("statistics of the year: every figure and the causes (again after an edit)",
         f"{seconds(m['stats'])} ({seconds(m['stats_after_edit'])})",
         "Python: the repair-time figures, sorted + statistics.median_low",
         seconds(m["stats_peer"]), speedup("stats_peer", "stats"), "under 0.05 s",
         m["stats"] < 0.05 and m["stats_after_edit"] < 0.05),
        (f"report of {m['report_rows']:,.0f} faults", seconds(m["report"]), "openpyxl, same workbook",
         seconds(m["report_peer"]), speedup("report_peer", "report"), "at least 20x openpyxl",
         m["report_peer"] / m["report"] >= 20),
        ("archive", f"{seconds(m['archive'])}, {m['archive_bytes'] / 1e6:.2f} MB", "zip -9",
         f"{seconds(m['archive_peer'])}, {m['archive_peer_bytes'] / 1e6:.2f} MB",
         f"{m['archive_peer'] / m['archive']:.2f} (size {m['archive_bytes'] / m['archive_peer_bytes']:.2f}x)",
         "no slower than zip", m["archive"] <= m["archive_peer"]),
        ("upload of the archive to a local pyftpdlib", seconds(m["upload"]), "curl -T",
         seconds(m["upload_peer"]), speedup("upload_peer", "upload"), "—", None),
        ("memory after opening", f"{m['memory']:.2f}x the file", "—", "", "", "at most 1.5x",
         m["memory"] <= 1.5),
    ]
    kind = {None: "the year file given", "plain": "generator's plain text (--text plain)",
            "memo": "generator's duty-log text (--text memo)"}[text]
    print(f"Year of {faults:,} faults, {kind}, {size / 1e6:.1f} MB ({size / faults:.0f} bytes a fault); "
          f"LC_ALL={os.environ.get('LC_ALL', '')}; median of {rounds} interleaved rounds; "
          f"speed-up = peer's time / ours")
    print()
    header = ("step", "ours", "peer", "peer's figure", "speed-up", "aim", "met")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for *cells, met in rows:
        mark = "" if met is None else ("yes" if met else "NO")
        print("| " + " | ".join(cells + [mark]) + " |")
    print()
    print_sort_table(m)


if __name__ == "__main__":
    main()
