"""The report every checker of tools/ ends with."""
import sys


def report(problems, summary):
    """Prints each problem on stdout, then their count and summary ("3 <summary>")
    on stderr; the exit status: 1 when there is a problem, else 0."""
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} {summary}", file=sys.stderr)
        return 1
    return 0
