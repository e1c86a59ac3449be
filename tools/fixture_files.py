"""The command line the fixture writers share: SOURCE_ROOT [--check].

Each writer hands run() its usage text and a function that gives the files
(name to bytes) of tests/fixtures/ini/ for a source root.
"""
import pathlib
import sys


def run(argv, usage, make_files):
    """Writes the files under SOURCE_ROOT/tests/fixtures/ini, or with --check
    writes nothing and names each committed file that differs. The exit
    status: 0, 1 when --check found a difference, 2 on a bad command line."""
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--check"):
        print(usage, file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    out = root / "tests/fixtures/ini"
    files = make_files(root)
    if len(argv) == 3:
        stale = [name for name, data in files.items() if not (out / name).is_file() or (out / name).read_bytes() != data]
        for name in stale:
            print(f"{out / name}: differs from what the writer makes", file=sys.stderr)
        return 1 if stale else 0
    out.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (out / name).write_bytes(data)
    return 0
