#!/usr/bin/env python3
"""Checks that every C++ source of the tree is laid out as .clang-format says.

Usage: check_format.py ROOT [CLANG_FORMAT]

Runs CLANG_FORMAT (default: clang-format on PATH) with --dry-run over every
*.cpp and *.h file under ROOT, leaving out hidden folders and build folders
(build, build-*). Prints one line per file whose layout differs, "file: not
laid out as .clang-format says (clang-format -i file)", and exits 1 when there
is one; exits 77 when no clang-format can be run.
"""
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
from check_report import report  # noqa: E402

SUFFIXES = (".cpp", ".h")
BATCH = 64


def is_skipped_folder(name):
    """True for a hidden folder or a build folder (build, build-*)."""
    return name.startswith(".") or name == "build" or name.startswith("build-")


def sources(root):
    """The C++ sources under root, relative to it, in a stable order."""
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(name for name in subfolders if not is_skipped_folder(name))
        for name in sorted(files):
            if name.endswith(SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def badly_laid_out(root, clang_format, files):
    """The files of the list whose layout clang-format would change."""
    result = subprocess.run([clang_format, "--dry-run", "--style=file", *files], cwd=root,
                            capture_output=True, text=True)
    named = {line.split(":", 1)[0] for line in result.stderr.splitlines() if ": warning:" in line}
    return [name for name in files if name in named]


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = sys.argv[1]
    clang_format = shutil.which(sys.argv[2] if len(sys.argv) == 3 else "clang-format")
    if clang_format is None:
        print("clang-format is not installed (scripts/setup.sh test installs it)")
        return 77
    files = list(sources(root))
    problems = []
    for start in range(0, len(files), BATCH):
        for name in badly_laid_out(root, clang_format, files[start:start + BATCH]):
            problems.append(f"{name}: not laid out as .clang-format says (clang-format -i {name})")
    return report(problems, "files not laid out as .clang-format says")


if __name__ == "__main__":
    sys.exit(main())
