#!/usr/bin/env python3
"""Checks that the source folders include one another in one direction only.

Usage: check_layers.py SOURCE_ROOT [LAYERS_FILE]

The layer order is the list KORVA_LAYERS in LAYERS_FILE (default
SOURCE_ROOT/src/layers.cmake), bottom layer first. Every quoted #include in
src/, programs/ and icu-build/ is resolved to a file (beside the including
file, else under src/). A folder of src/ may include only from its own folder
and the folders below it in the order; a program may include
from src/ and from its own folder; icu-build/ includes nothing of src/ or of a
program. Prints each offending include and exits 1; exits 0 when there is none.
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
LAYER_LIST = re.compile(r"^\s*set\(\s*KORVA_LAYERS\s+([^)]*)\)", re.MULTILINE)
CMAKE_COMMENT = re.compile(r"#.*$", re.MULTILINE)


def read_layers(layers_file):
    """The folders of src/, bottom layer first, from the set(KORVA_LAYERS ...) of layers_file."""
    text = CMAKE_COMMENT.sub("", pathlib.Path(layers_file).read_text(encoding="utf-8"))
    match = LAYER_LIST.search(text)
    if match is None:
        raise ValueError(f"{layers_file}: no set(KORVA_LAYERS ...)")
    return match.group(1).split()


def sources_under(folder):
    if not folder.is_dir():
        return []
    return sorted(p for p in folder.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())


def resolve(include, including_file, src):
    for base in (including_file.parent, src):
        candidate = (base / include).resolve()
        if candidate.is_file():
            return candidate
    return None


def part_of(path, root):
    """('src', folder), ('programs', program), ('icu-build', None) or None."""
    try:
        relative = path.relative_to(root)
    except ValueError:
        return None
    parts = relative.parts
    if parts[0] in ("src", "programs") and len(parts) > 2:
        return (parts[0], parts[1])
    if parts[0] == "icu-build":
        return ("icu-build", None)
    return (parts[0], None)


def offence(source_part, target_part, layers):
    """Why an include from source_part of target_part breaks the order, or None."""
    kind, folder = source_part
    if target_part is None:
        return "includes a file outside the source tree"
    target_kind, target_folder = target_part
    if kind == "icu-build":
        return None if target_kind == "icu-build" else "icu-build/ includes only its own files"
    if kind == "programs":
        if target_kind == "src" or target_part == source_part:
            return None
        return "a program includes only src/ and its own folder"
    if target_kind != "src":
        return "src/ includes only src/"
    if target_folder not in layers:
        return f"src/{target_folder}/ is not in the layer order (src/layers.cmake)"
    if layers.index(target_folder) > layers.index(folder):
        return f"src/{folder}/ includes from src/{target_folder}/, a folder above it"
    return None


def check(root, layers):
    src = root / "src"
    problems = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()) if src.is_dir() else []:
        if folder.name not in layers and sources_under(folder):
            problems.append(f"src/{folder.name}/: not in the layer order (src/layers.cmake)")
    for top in ("src", "programs", "icu-build"):
        for path in sources_under(root / top):
            source_part = part_of(path, root)
            if top == "src" and len(path.relative_to(src).parts) < 2:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                include = match.group(1)
                target = resolve(include, path, src)
                if target is None:
                    problems.append(f"{path.relative_to(root)}: \"{include}\" is not found")
                    continue
                reason = offence(source_part, part_of(target, root), layers)
                if reason is not None:
                    problems.append(f"{path.relative_to(root)}: \"{include}\": {reason}")
    return problems


def report(problems, what):
    """Prints each problem and their count (what they are); the exit status: 1 when there is one, else 0."""
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} {what} break the layer order", file=sys.stderr)
        return 1
    return 0


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1]).resolve()
    layers_file = argv[2] if len(argv) == 3 else root / "src" / "layers.cmake"
    return report(check(root, read_layers(layers_file)), "include(s)")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
