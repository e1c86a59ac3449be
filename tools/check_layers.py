#!/usr/bin/env python3
"""Checks that the source folders include one another in one direction only.

Usage: check_layers.py SOURCE_ROOT MANIFEST

MANIFEST is the layer manifest the build writes (tools/layer_manifest.py): the
folders of src/ bottom up, each with the layers it links. Every #include "..."
and #include <...> in src/, programs/ and icu-build/ is resolved to a file: a
quoted one beside the including file, else under src/; one in angle brackets
under src/ or, in a program, its own folder, and when it is found in neither it
is a system header and left alone. A folder of src/ may include only from its
own folder and the layers below it that it declares it links (a layer it
reaches only through another layer's links is not enough); a program may
include from src/ and from its own folder; icu-build/ includes of src/ only
src/platform/ (its header-only kernels) and nothing of a program; every folder
of src/ with sources is in the manifest. Prints each offence and exits 1; exits
0 when there is none.
"""
import pathlib
import re
import sys

from check_report import report
from layer_manifest import read_manifest

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*("([^"]+)"|<([^>]+)>)', re.MULTILINE)
NOT_IN_THE_ORDER = "is not in the layer order (src/layers.cmake)"


def sources_under(folder):
    if not folder.is_dir():
        return []
    return sorted(p for p in folder.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())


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


def search_folders(quoted, including_file, root):
    """Where an include is looked for, in order (see the module comment)."""
    src = root / "src"
    if quoted:
        return (including_file.parent, src)
    part = part_of(including_file, root)
    if part is not None and part[0] == "programs":
        return (src, root / "programs" / part[1])
    return (src,)


def resolve(include, folders):
    for base in folders:
        candidate = (base / include).resolve()
        if candidate.is_file():
            return candidate
    return None


class LayerOrder:
    """The layers of the manifest: their order and the links each declares."""

    def __init__(self, layers):
        self.names = [name for name, _, _ in layers]
        self.declared = {name: set(dependencies) for name, _, dependencies in layers}

    def offence(self, source_part, target_part):
        """Why an include from source_part of target_part breaks the order, or None."""
        kind, folder = source_part
        if target_part is None:
            return "includes a file outside the source tree"
        target_kind, target_folder = target_part
        if kind == "icu-build":
            if target_kind == "icu-build" or target_part == ("src", "platform"):
                return None
            return "icu-build/ includes only its own files and src/platform/"
        if kind == "programs":
            if target_kind == "src" or target_part == source_part:
                return None
            return "a program includes only src/ and its own folder"
        if target_kind != "src":
            return "src/ includes only src/"
        if target_folder == folder:
            return None
        for unlisted in (folder, target_folder):
            if unlisted not in self.names:
                return f"src/{unlisted}/ {NOT_IN_THE_ORDER}"
        if self.names.index(target_folder) > self.names.index(folder):
            return f"src/{folder}/ includes from src/{target_folder}/, a folder above it"
        if target_folder not in self.declared[folder]:
            return f"src/{folder}/ includes from src/{target_folder}/, a layer it does not declare it links"
        return None


def check(root, layers):
    src = root / "src"
    order = LayerOrder(layers)
    problems = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()) if src.is_dir() else []:
        if folder.name not in order.names and sources_under(folder):
            problems.append(f"src/{folder.name}/: not in the layer order (src/layers.cmake)")
    for top in ("src", "programs", "icu-build"):
        for path in sources_under(root / top):
            source_part = part_of(path, root)
            if top == "src" and len(path.relative_to(src).parts) < 2:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                quoted = match.group(2) is not None
                include = match.group(2) if quoted else match.group(3)
                target = resolve(include, search_folders(quoted, path, root))
                if target is None:
                    if quoted:
                        problems.append(f"{path.relative_to(root)}: {match.group(1)} is not found")
                    continue
                reason = order.offence(source_part, part_of(target, root))
                if reason is not None:
                    problems.append(f"{path.relative_to(root)}: {match.group(1)}: {reason}")
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1]).resolve()
    return report(check(root, read_manifest(argv[2])), "include(s) break the layer order")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
