#!/usr/bin/env python3
"""Makes a manual page from a program's --help and a page skeleton written by hand.

The skeleton is roff with the line "@OPTIONS@" where the options go and "@VERSION@" for the version. The
options are the help text after its first blank line (the usage line and the one-line description come
before it): "  --name VALUE   what it does" lines become tagged paragraphs (their continuation lines, indented
as far as the text, join them), a line ending with ":" at the margin a subsection, other text a paragraph.

usage: help2man.py --program PATH --skeleton FILE --version V --out PAGE [--gzip PAGE.gz]"""
import argparse
import gzip
import re
import subprocess
import sys

# "  --config FILE           text", "  TCP:HOST:PORT           text", "  -h, --help              text", or a term
# alone whose text starts on the next line.
ITEM = re.compile(r"^  (\S(?:\S| (?! ))*)(?: {2,}(\S.*))?$")


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def term(text):
    """The option in bold, its value's name in italics: --config FILE, -h, --help, --device A:N[:S]."""
    words = []
    for word in text.split(" "):
        bold = word.startswith("-") or ":" in word and word.upper() == word and word[:1].isalpha()
        words.append(("\\fB%s\\fR" if bold or word.endswith(",") else "\\fI%s\\fR") % escape(word))
    return " ".join(words)


def options_roff(help_text):
    lines = help_text.splitlines()
    # The usage line and the description are the page's own SYNOPSIS and DESCRIPTION.
    start = lines.index("") + 1 if "" in lines else 0
    out = []
    in_item = False   # the last line out belongs to a tagged paragraph
    paragraph = False  # a plain paragraph is open
    for line in lines[start:]:
        if not line.strip():
            in_item = paragraph = False
            continue
        stripped = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if indent == 0 and stripped.endswith(":"):
            heading = stripped[:-1]
            if heading.lower() != "options":
                out.append(".SS %s" % escape(heading))
            in_item = paragraph = False
            continue
        item = ITEM.match(line) if indent == 2 else None
        if item and (item.group(2) or item.group(1).startswith("-")):
            out.append(".TP")
            out.append(term(item.group(1)))
            if item.group(2):
                out.append(escape(item.group(2)))
            in_item, paragraph = True, False
            continue
        if in_item and indent > 2:
            out.append(escape(stripped))
            continue
        if not paragraph or in_item:
            out.append(".PP")
            paragraph, in_item = True, False
        out.append(escape(stripped))
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--skeleton", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--gzip")
    args = parser.parse_args()
    help_text = subprocess.run([args.program, "--help"], check=True, capture_output=True, text=True,
                               env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}).stdout
    skeleton = open(args.skeleton, encoding="utf-8").read()
    if "@OPTIONS@" not in skeleton:
        sys.exit("%s has no @OPTIONS@ line" % args.skeleton)
    page = skeleton.replace("@OPTIONS@", options_roff(help_text)).replace("@VERSION@", args.version)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(page)
    if args.gzip:
        # No name and no time in the header, so that the same page makes the same file.
        with open(args.gzip, "wb") as f:
            f.write(gzip.compress(page.encode("utf-8"), 9, mtime=0))


if __name__ == "__main__":
    main()
