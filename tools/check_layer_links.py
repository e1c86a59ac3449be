#!/usr/bin/env python3
"""Checks that each layer's library references only itself and the layers it links.

Usage: check_layer_links.py MANIFEST [NM]

MANIFEST lists the layers bottom up, one a line: the layer's name, its static
library and the layers it links (the build writes it; src/CMakeLists.txt). NM
is the nm program to read the libraries with (default "nm"). A symbol that a
library leaves undefined must be defined in that library, in a layer it links
(directly or through those), or in no layer at all (the C and C++ libraries).
A symbol defined only in a layer above is an upward reference; one defined only
in a lower layer that the library does not link is an undeclared one. Prints
each and exits 1; exits 0 when there is none.
"""
import subprocess
import sys

from check_report import report
from layer_manifest import read_manifest

UNDEFINED_TYPES = {"U", "w", "v"}


def symbols_of(library, nm):
    """(defined, undefined): the global symbols a static library defines and leaves undefined."""
    listing = subprocess.run([nm, "-g", "-P", library], check=True, capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 2 or fields[0].endswith(":"):
            continue
        (undefined if fields[1] in UNDEFINED_TYPES else defined).add(fields[0])
    return defined, undefined - defined


def readable(symbol):
    demangled = subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip()
    return demangled or symbol


def check(layers, nm):
    names = [name for name, _, _ in layers]
    problems = []
    for name, _, dependencies in layers:
        for dependency in dependencies:
            if dependency not in names[: names.index(name)]:
                problems.append(f"{name} links {dependency}, which is not a layer below it")
    symbols = {name: symbols_of(library, nm) for name, library, _ in layers}
    linked = {}
    for name, _, dependencies in layers:
        linked[name] = {name}.union(*(linked.get(dependency, {dependency}) for dependency in dependencies))
    for rank, (name, _, _) in enumerate(layers):
        for symbol in sorted(symbols[name][1]):
            definers = [other for other in names if symbol in symbols[other][0]]
            if not definers or linked[name].intersection(definers):
                continue
            above = [other for other in definers if names.index(other) > rank]
            if above:
                problems.append(f"{name} references {readable(symbol)}, defined in {above[0]}, a layer above it")
            else:
                problems.append(f"{name} references {readable(symbol)}, defined in {definers[0]}, "
                                f"which {name} does not link")
    return problems


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    problems = check(read_manifest(argv[1]), argv[2] if len(argv) == 3 else "nm")
    return report(problems, "reference(s) break the layer order")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
