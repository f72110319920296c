#!/usr/bin/env python3
"""bench/report.py --markdown: the summary table of a small run as Markdown, put in the place a document
marks for it (twice: the second run replaces the first table), or written as a new file.

usage: bench_report_test.py --source DIR"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

RESULTS = """loadavg.start 1.25
link.raw.m1.ratio 1.4
link.raw.m1.zenir_tps 2800
link.raw.m1.libmodbus_tps 2000
flood.turn_ms 12.5
loadavg.end 1.5
"""
DOCUMENT = "# Performance\n\nMethod.\n\n<!-- bench table -->\nold table\n<!-- end bench table -->\n\nAfter.\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    report = os.path.join(args.source, "bench", "report.py")
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        results, display = os.path.join(work, "results"), os.path.join(work, "display.json")
        open(results, "w").write(RESULTS)
        json.dump({"benchmarks": [{"aggregate_name": "median", "run_name": "BM_Repaint4x20", "real_time": 12.0}]},
                  open(display, "w"))
        marked = os.path.join(work, "performance.md")
        open(marked, "w").write(DOCUMENT)
        for _ in range(2):
            run = subprocess.run([sys.executable, report, results, display, "--markdown", marked],
                                 capture_output=True, text=True)
            check(run.returncode == 0, "report.py failed: " + run.stderr)
        text = open(marked).read()
        check(text.startswith("# Performance\n\nMethod.\n\n<!-- bench table -->\n"), "text before the table changed")
        check(text.endswith("<!-- end bench table -->\n\nAfter.\n"), "text after the table changed")
        check("old table" not in text, "the old table stayed")
        check(text.count("| figure | value | goal | ratio | result | note |") == 1, "not exactly one table")
        check("load average 1.25 at the start and 1.50 at the end" in text, "load averages missing")
        rows = {line.split(" | ")[0].lstrip("| "): line for line in text.splitlines() if line.startswith("| ")}
        check(rows.get("raw rate vs libmodbus model 1", "").startswith(
            "| raw rate vs libmodbus model 1 | 1.40x | >= 1.00x | 1.40 | PASS | 2800 vs 2000 tx/s |"),
            "raw-rate row: %r" % rows.get("raw rate vs libmodbus model 1"))
        check(rows.get("flooded TCP link: longest event-loop turn", "").startswith(
            "| flooded TCP link: longest event-loop turn | 12.5 ms | <= 10.0 ms | 1.25 | **MISS** |"),
            "flood row: %r" % rows.get("flooded TCP link: longest event-loop turn"))
        check("| 4x20 repaint | 12.0 us | <= 30.0 us | 0.40 | PASS |" in text, "repaint row missing")
        check("| program peak resident memory | - | <= 60.0 MB | - | **MISS** | not measured |" in text,
              "a figure the run did not measure is not shown as such")

        alone = os.path.join(work, "table.md")
        run = subprocess.run([sys.executable, report, results, display, "--markdown", alone],
                             capture_output=True, text=True)
        check(run.returncode == 0 and open(alone).read().startswith("Measured "), "a new file is not the table")
    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    print("%s" % ("bench report: all checks passed" if not failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
