#!/usr/bin/env python3
"""Checks that the ICU build and the binding declare the same entry points.

Usage: check_icu_entry_points.py SOURCE_ROOT [--build-header FILE] [--bindings N]

The entry points are declared twice, on each side of the run-time binding: by
our ICU build (icu-build/qxicu/entry_points.h, over ICU's types) and by the
binding (its slots, typed as the fallbacks of src/runtime_locale/uticu_fallbacks.h,
over the binding's own declarations of ICU's types in uticu_types.h). The loader
cannot see a mismatch, so this reads the headers' text and compares the two:
every bind(slot, "name", fallback) and bind_optional(slot, "name", fallback)
call of src/runtime_locale/uticu.cpp names an entry point the build declares
with the fallback's signature once each side's type aliases are expanded; the
build declares no entry point the binding does not bind; uticu.cpp holds N such
calls (default 34); and both sides spell
ICU's status word and code unit as the same integer types. A type name the
build uses without declaring it (UBool, UChar32, UConverter...) is ICU's own,
and the binding's is compared by name. --build-header reads FILE in place of
the build's header. Prints each mismatch and exits 1; exits 0 when there is none.
"""
import argparse
import pathlib
import re
import sys

from check_report import report

BUILD_HEADER = "icu-build/qxicu/entry_points.h"
BINDING_TYPES = "src/runtime_locale/uticu_types.h"
BINDING_FALLBACKS = "src/runtime_locale/uticu_fallbacks.h"
BINDING_SOURCE = "src/runtime_locale/uticu.cpp"
BINDINGS = 34

COMMENT = re.compile(r"//[^\n]*|/\*[\s\S]*?\*/", re.ASCII)
TOKEN = re.compile(r"\w+|\*|&", re.ASCII)
POINTER_TYPEDEF = re.compile(r"typedef\s+([^;()]+?)\s*\(\s*\*\s*(\w+)\s*\)\s*\(([^)]*)\)\s*;", re.ASCII)
PLAIN_TYPEDEF = re.compile(r"typedef\s+([^;()]+?)\s+(\w+)\s*;", re.ASCII)
POINTER_USING = re.compile(r"using\s+(\w+)\s*=\s*([^;()]+?)\s*\(\s*\*\s*\)\s*\(([^)]*)\)\s*;", re.ASCII)
PLAIN_USING = re.compile(r"using\s+(\w+)\s*=\s*([^;()]+?)\s*;", re.ASCII)
FUNCTION = re.compile(r"\s*([\w\s*]+?)\b(\w+)\s*\(([^()]*)\)\s*", re.ASCII)
BIND = re.compile(r'\bbind(?:_optional)?\(\s*\w+\s*,\s*"(\w+)"\s*,\s*(\w+)\s*\)', re.ASCII)
EXTERN_C = 'extern "C" {'
BLANKS = " \t\n"


def source_text(path):
    """The text of path without its comments and preprocessor lines; OSError when it cannot be read."""
    kept = []
    for line in path.read_text(encoding="utf-8").split("\n"):
        if not line.strip(" \t").startswith("#"):
            kept.append(line + "\n")
    return COMMENT.sub(" ", "".join(kept))


def type_tokens(parameter, drop_name):
    """The words, '*' and '&' of a type; with drop_name, a parameter's name (if any) is dropped."""
    tokens = TOKEN.findall(parameter)
    words = sum(1 for token in tokens if token not in ("const", "*", "&"))
    if drop_name and words >= 2 and tokens[-1] not in ("*", "&"):
        tokens.pop()
    return tokens


def parameters_of(parameter_list):
    """The parameters of a parameter list; "void" and "" give none."""
    parameters = (parameter.strip(BLANKS) for parameter in parameter_list.split(","))
    return [parameter for parameter in parameters if parameter and parameter != "void"]


class Declarations:
    """One side's plain type aliases, function-pointer aliases and functions (a
    signature is (result, [parameter, ...])). Names in kept are not expanded."""

    def __init__(self):
        self.aliases = {}
        self.pointer_aliases = {}
        self.functions = {}
        self.kept = set()

    def expanded_type(self, type_text, drop_name=True):
        """The type (a parameter's name dropped) with this side's aliases expanded, as space-separated tokens."""
        spelled = []
        for token in type_tokens(type_text, drop_name):
            if token in self.kept:
                spelled.append(token)
            elif token in self.aliases:
                spelled.append(self.expanded_type(self.aliases[token], False))
            elif token in self.pointer_aliases:
                spelled.append("function(" + self.expanded(self.pointer_aliases[token]) + ")")
            else:
                spelled.append(token)
        return " ".join(spelled)

    def expanded(self, signature):
        """A signature as "result <- [parameter] ...", every type expanded."""
        result, parameters = signature
        return " ".join([self.expanded_type(result, False) + " <-"] +
                        ["[" + self.expanded_type(parameter) + "]" for parameter in parameters])

    def read_aliases(self, text):
        """Reads "typedef T name;", "typedef R (*name)(P);", "using name = T;" and "using name = R (*)(P);"."""
        for match in POINTER_TYPEDEF.finditer(text):
            self.pointer_aliases[match[2]] = (match[1], parameters_of(match[3]))
        for match in PLAIN_TYPEDEF.finditer(text):
            self.aliases[match[2]] = match[1]
        for match in POINTER_USING.finditer(text):
            self.pointer_aliases[match[1]] = (match[2], parameters_of(match[3]))
        for match in PLAIN_USING.finditer(text):
            self.aliases[match[1]] = match[2]

    def read_functions(self, text):
        """Reads every function declaration "R name(P);" of text."""
        for statement in text.split(";"):
            statement = statement[max(statement.rfind("{"), statement.rfind("}")) + 1:]
            match = FUNCTION.fullmatch(statement)
            if match is None:
                continue
            result = match[1].strip(BLANKS)
            if result.startswith("typedef") or result.startswith("using"):
                continue
            self.functions[match[2]] = (result, parameters_of(match[3]))

    def undeclared_type_names(self):
        """The type names this side's signatures use but that it does not declare itself."""
        words = set()
        for result, parameters in list(self.functions.values()) + list(self.pointer_aliases.values()):
            words.update(type_tokens(result, False))
            for parameter in parameters:
                words.update(type_tokens(parameter, True))
        return words - set(self.aliases) - set(self.pointer_aliases)


def read_sides(root, build_header):
    """The binding's bind calls as (name, fallback) pairs, the build's
    declarations and the binding's; ValueError when the build's header has no
    extern "C" block, OSError when a file cannot be read."""
    build_text = source_text(build_header)
    build = Declarations()
    build.read_aliases(build_text)
    block = build_text.find(EXTERN_C)
    if block < 0:
        raise ValueError(f"{build_header}: no {EXTERN_C} block declares the entry points")
    build.read_functions(build_text[block + len(EXTERN_C):])

    binding = Declarations()
    binding.read_aliases(source_text(root / BINDING_TYPES))
    binding.read_functions(source_text(root / BINDING_FALLBACKS))
    binding.kept = build.undeclared_type_names()
    return BIND.findall(source_text(root / BINDING_SOURCE)), build, binding


def mismatches(root, build_header, expected_bindings):
    """Every mismatch between the build's declarations and the binding's, one line each."""
    bound, build, binding = read_sides(root, build_header)
    problems = []
    if len(bound) != expected_bindings:
        problems.append(f"{BINDING_SOURCE}: {len(bound)} bind or bind_optional(slot, \"name\", fallback) calls, "
                        f"not {expected_bindings}")
    for name, fallback in bound:
        if name not in build.functions:
            problems.append(f"{name}: bound by the binding, not declared by the build")
            continue
        if fallback not in binding.functions:
            problems.append(f"{name}: its fallback {fallback} is not declared in {BINDING_FALLBACKS}")
            continue
        declared = build.expanded(build.functions[name])
        slot = binding.expanded(binding.functions[fallback])
        if declared != slot:
            problems.append(f"{name}: the build declares ({declared}), the binding's slot is ({slot})")
    bound_names = {name for name, _ in bound}
    for name in sorted(set(build.functions) - bound_names):
        problems.append(f"{name}: declared by the build, not bound by the binding")
    # The comparison expands aliases on each side, so the two sides' spellings
    # of ICU's status word and code unit must come to the same integer types.
    for side, who, type_text, expected in ((build, "the build", "ZORStatus*", "int32_t *"),
                                           (binding, "the binding", "UErrorCode*", "int32_t *"),
                                           (build, "the build", "const ZORUnit*", "const uint16_t *"),
                                           (binding, "the binding", "const UChar*", "const uint16_t *")):
        spelled = side.expanded_type(type_text)
        if spelled != expected:
            problems.append(f"{type_text} of {who} expands to ({spelled}), not ({expected})")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.strip().splitlines()[2].removeprefix("Usage: "))
    parser.add_argument("root", type=pathlib.Path)
    parser.add_argument("--build-header", type=pathlib.Path)
    parser.add_argument("--bindings", type=int, default=BINDINGS)
    arguments = parser.parse_args(argv[1:])
    root = arguments.root.resolve()
    build_header = arguments.build_header or root / BUILD_HEADER
    try:
        problems = mismatches(root, build_header, arguments.bindings)
    except OSError as error:
        problems = [f"{error.filename}: {error.strerror}"]
    except ValueError as error:
        problems = [str(error)]
    return report(problems, "mismatch(es) between the ICU build's entry points and the binding")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
