#!/usr/bin/env python3
"""Checks that every relative link in the tree's Markdown files names a file or folder that exists.

Usage: check_doc_links.py ROOT

Reads every *.md file under ROOT, leaving out hidden folders and build folders
(build, build-*). A link is [text](target): a target with a scheme (http:,
https:, mailto:) or only a fragment (#part) is not checked; any other is
resolved against the folder of the file that holds it, its #fragment left off.
Links inside code (fenced blocks and `spans`) are not links. Prints one line
per link that resolves to nothing, "file:line: target: no such file or
folder", and exits 1 when there is one.
"""
import argparse
import os
import re
import sys

sys.dont_write_bytecode = True
from check_report import report  # noqa: E402

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
CODE_SPAN = re.compile(r"`[^`]*`")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def is_skipped_folder(name):
    """True for a hidden folder or a build folder (build, build-*)."""
    return name.startswith(".") or name == "build" or name.startswith("build-")


def markdown_files(root):
    """The *.md files under root, in a stable order, skipping hidden and build folders."""
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(name for name in subfolders if not is_skipped_folder(name))
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def link_targets(path):
    """(line number, target) of every link in the file at path, outside code."""
    in_fence = False
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, start=1):
            if line.lstrip().startswith("```"):
                in_fence = not in_fence
                continue
            if in_fence:
                continue
            for match in LINK.finditer(CODE_SPAN.sub("", line)):
                yield number, match.group(1)


def broken_links(root):
    """One problem line per relative link under root that resolves to nothing."""
    problems = []
    for path in markdown_files(root):
        for number, target in link_targets(path):
            if SCHEME.match(target) or target.startswith("#"):
                continue
            file_part = target.split("#", 1)[0]
            if not os.path.exists(os.path.join(os.path.dirname(path), file_part)):
                problems.append(f"{os.path.relpath(path, root)}:{number}: {target}: no such file or folder")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.strip().splitlines()[2].removeprefix("Usage: "))
    parser.add_argument("root")
    arguments = parser.parse_args(argv[1:])
    return report(broken_links(arguments.root), "relative link(s) resolve to nothing")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
