#!/usr/bin/env python3
"""The manual pages made by the build: each names every option its program's --help names, groff reads it
without a warning, and the installed (compressed) page is the same page.

usage: man_pages.py --build DIR PROGRAM..."""
import argparse
import gzip
import os
import re
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    failures = []
    for program in args.programs:
        page_path = os.path.join(args.build, "man", program + ".1")
        if not os.path.exists(page_path):
            failures.append("%s: no manual page (build the target zenir_man_pages)" % page_path)
            continue
        page = open(page_path, encoding="utf-8").read()
        with gzip.open(page_path + ".gz", "rt", encoding="utf-8") as f:
            if f.read() != page:
                failures.append("%s.gz is not the same page" % page_path)
        help_text = subprocess.run([os.path.join(args.build, program), "--help"], capture_output=True,
                                   text=True, check=True).stdout
        options = sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", help_text)))
        if not options:
            failures.append("%s --help names no option" % program)
        # In the page a hyphen is written \- and a tag is set in fonts (\fB, \fI, \fR).
        text = re.sub(r"\\f[BIRP]", "", page).replace("\\-", "-")
        named = set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", text))
        for option in options:
            if option not in named:
                failures.append("%s: %s is in --help but not in the manual page" % (program, option))
        checked = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z", page_path], capture_output=True,
                                 text=True)
        if checked.returncode != 0 or checked.stderr.strip():
            failures.append("%s: groff: %s" % (page_path, checked.stderr.strip()))
        print("%s: %d options of --help checked against the page" % (program, len(options)))
    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
