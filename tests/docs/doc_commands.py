#!/usr/bin/env python3
"""The commands of the README and the guides run as written.

A fenced block after the line "<!-- runnable -->" is run with bash (-e, -o pipefail) in a folder of its own
that looks like a fresh clone after the build: the source tree's top-level entries linked in, "build" linking
to the build tree, and the build tree first on PATH, so that both "build/zenir-screen" and the installed name
"zenir-screen" are found. Each block must end by itself within its time bound and exit 0.

Every relative link of the documents leads to a file of the source tree, and to a heading of it when it names
one (#anchor, as GitHub makes them from the heading's text).

A fenced block after "<!-- help: PROGRAM -->" must be exactly what "PROGRAM --help" prints; --update rewrites
such blocks from the programs' output instead of checking them.

usage: doc_commands.py --source DIR --build DIR [--update]"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

DOCUMENTS = ["README.md", "CONTRIBUTING.md", "docs/user-guide.md", "docs/files.md", "docs/performance.md",
             "docs/reliability.md"]
MARK = re.compile(r"^<!-- (runnable|help: ([\w-]+)) -->$")
TIME_BOUND_S = 60


def blocks(text):
    """(line number, kind, program, first line index, end line index) of each marked fenced block."""
    lines = text.split("\n")
    found = []
    for i, line in enumerate(lines):
        mark = MARK.match(line)
        if not mark:
            continue
        if i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
            raise SystemExit("line %d: a mark must stand right before a fenced block" % (i + 1))
        end = next((j for j in range(i + 2, len(lines)) if lines[j] == "```"), None)
        if end is None:
            raise SystemExit("line %d: the fenced block is not closed" % (i + 2))
        found.append((i + 1, mark.group(1).split(":")[0], mark.group(2), i + 2, end))
    return found


LINK = re.compile(r"\]\(([^)\s]+)\)")


def anchor(heading):
    """GitHub's anchor of a heading: lower case, punctuation dropped, spaces to hyphens."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def broken_links(source, document, text):
    broken = []
    for target in LINK.findall(text):
        if re.match(r"^[a-z]+:", target):
            continue
        path, _, name = target.partition("#")
        file = os.path.normpath(os.path.join(source, os.path.dirname(document), path)) if path else \
            os.path.join(source, document)
        if not os.path.exists(file):
            broken.append("%s: link to %s: no such file" % (document, target))
        elif name and file.endswith(".md"):
            headings = re.findall(r"^#+ (.*)$", open(file, encoding="utf-8").read(), re.M)
            if name not in {anchor(h) for h in headings}:
                broken.append("%s: link to %s: no such heading" % (document, target))
    return broken


def fresh_clone(source, build, where):
    for name in os.listdir(source):
        if name in (".git",) or name.startswith("build"):
            continue
        os.symlink(os.path.join(source, name), os.path.join(where, name))
    os.symlink(build, os.path.join(where, "build"))


def help_of(build, program):
    return subprocess.run([os.path.join(build, program), "--help"], capture_output=True, text=True,
                          check=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    source, build = os.path.abspath(args.source), os.path.abspath(args.build)
    failures = []
    ran = 0
    for document in DOCUMENTS:
        path = os.path.join(source, document)
        if not os.path.exists(path):
            continue
        text = open(path, encoding="utf-8").read()
        lines = text.split("\n")
        failures += broken_links(source, document, text)
        changed = False
        for mark_line, kind, program, first, end in reversed(blocks(text)):
            where = "%s:%d" % (document, mark_line)
            body = "\n".join(lines[first:end])
            if kind == "help":
                wanted = help_of(build, program).rstrip("\n")
                if args.update:
                    lines[first:end] = wanted.split("\n")
                    changed = True
                elif body != wanted:
                    failures.append("%s: the block is not what '%s --help' prints now (run %s --update)"
                                    % (where, program, sys.argv[0]))
                continue
            ran += 1
            with tempfile.TemporaryDirectory(prefix="zenir-doc-") as work:
                fresh_clone(source, build, work)
                env = dict(os.environ, PATH=build + os.pathsep + os.environ.get("PATH", ""),
                           QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(work, "user-settings"))
                # Output goes to a file, so that a process the block leaves behind holds no pipe open; the
                # block's whole session is ended afterwards.
                with open(os.path.join(work, ".output"), "w+") as out:
                    block = subprocess.Popen(["bash", "-e", "-o", "pipefail", "-c", body], cwd=work, env=env,
                                             stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
                    try:
                        status = block.wait(timeout=TIME_BOUND_S)
                    except subprocess.TimeoutExpired:
                        status = None
                    try:
                        os.killpg(block.pid, 9)
                    except ProcessLookupError:
                        pass
                    block.wait()
                    out.seek(0)
                    output = out.read()
                print("== %s (exit %s)\n%s" % (where, status, output))
                if status is None:
                    failures.append("%s: did not end within %d s\n%s" % (where, TIME_BOUND_S, output))
                elif status != 0:
                    failures.append("%s: exit %d\n%s" % (where, status, output))
        if changed:
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    if not args.update and ran == 0:
        failures.append("no runnable block found")
        print("FAIL no runnable block found", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
