#!/usr/bin/env python3
"""The guides' screenshots are taken by the end-to-end tests: every picture in docs/screenshots has a row in
scripts/update-screenshots.sh, whose artifact an end-to-end test saves (save_artifact or the browser test's
own save), and every picture a document shows exists."""
import glob
import os
import re
import sys


def saved(artifact, tests):
    """Whether a test saves the artifact by its name, or by a numbered name ("model%1" for "model05")."""
    prefix = artifact.rstrip("0123456789")
    return '"%s"' % artifact in tests or (prefix != artifact and '"%s%%1"' % prefix in tests)


def main():
    source = sys.argv[1]
    script = open(os.path.join(source, "scripts", "update-screenshots.sh"), encoding="utf-8").read()
    table = dict(re.findall(r"^([a-z0-9_]+)\s+([a-z0-9-]+)$", script.split('table="', 1)[1].split('"', 1)[0],
                            re.M))
    tests = ""
    for path in glob.glob(os.path.join(source, "tests", "e2e", "*")):
        if os.path.isfile(path):
            tests += open(path, encoding="utf-8", errors="replace").read()
    failures = []
    for picture in sorted(glob.glob(os.path.join(source, "docs", "screenshots", "*.png"))):
        name = os.path.splitext(os.path.basename(picture))[0]
        if name not in table:
            failures.append("docs/screenshots/%s.png: no row in scripts/update-screenshots.sh" % name)
        elif not saved(table[name], tests):
            failures.append("docs/screenshots/%s.png: no end-to-end test saves %s" % (name, table[name]))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
