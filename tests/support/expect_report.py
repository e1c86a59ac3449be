#!/usr/bin/env python3
"""Runs a checker of tools/ and passes only when both its status and its report are the expected ones.

Usage: expect_report.py STATUS [--prints PATTERN] -- COMMAND...

With --prints, a line of COMMAND's standard output must match PATTERN (a
Python regular expression, searched within the line); without it, COMMAND must
print nothing at all, on either stream. Either way COMMAND must exit with
STATUS. Prints what differs and exits 1; exits 0 when nothing does.
"""
import argparse
import re
import subprocess
import sys


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.strip().splitlines()[2].removeprefix("Usage: "))
    parser.add_argument("status", type=int)
    parser.add_argument("--prints")
    parser.add_argument("command", nargs="+")
    arguments = parser.parse_args(argv[1:])
    run = subprocess.run(arguments.command, capture_output=True, text=True)
    faults = []
    if run.returncode != arguments.status:
        faults.append(f"exit status {run.returncode}, expected {arguments.status}")
    if arguments.prints is None:
        if run.stdout or run.stderr:
            faults.append("printed something, expected nothing")
    elif not any(re.search(arguments.prints, line) for line in run.stdout.splitlines()):
        faults.append(f"no line of its output matches: {arguments.prints}")
    if faults:
        print(f"{' '.join(arguments.command)}:\n{run.stdout}{run.stderr}" + "".join(f"FAULT: {f}\n" for f in faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
