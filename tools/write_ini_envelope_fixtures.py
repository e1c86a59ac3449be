#!/usr/bin/env python3
"""Writes the golden encrypted INI files of tests/fixtures/ini/.

Usage: write_ini_envelope_fixtures.py SOURCE_ROOT [--check]

With --check nothing is written: exits 1, naming each file, when a committed
file differs from what this writer makes, else 0.

An implementation of the envelope of its own, independent of the library's,
with the default settings read from src/config/envelope/ini_envelope_settings.cmake.
The files pin the format: the library's tests decrypt them to the texts below
and encrypt those texts back to the same bytes.
"""
import re
import sys

import fixture_files

SHORT_TEXT = b"[Settings]\nName=Korva\nPath=/opt/korva\n"
BOUND_TEXT = b"[Bound]\nUser=1000\n"
BOUND_HOST_ID = 0x12345678
BOUND_USER_ID = 1000


def long_text():
    """Numbered lines "keyNNNNN=value", cut to 65536 bytes: a payload for the long form."""
    return b"".join(b"key%05d=value\n" % k for k in range(4682))[:65536]


def defaults(root):
    text = (root / "src/config/envelope/ini_envelope_settings.cmake").read_text()
    values = dict(re.findall(r'set\((KORVA_INI_\w+) "([^"]*)" CACHE', text))
    def byte_list(name):
        return bytes(int(b, 16) for b in values[name].split(","))
    return {
        "start": int(values["KORVA_INI_CIPHER_START"], 16),
        "step": int(values["KORVA_INI_CIPHER_STEP"], 16),
        "sig": byte_list("KORVA_INI_CRYPT_SIG"),
        "short_magic": values["KORVA_INI_SHORT_MAGIC"].encode("ascii"),
        "long_magic": values["KORVA_INI_LONG_MAGIC"].encode("ascii"),
        "short_tag": int(values["KORVA_INI_SHORT_TAG"], 16),
        "long_tag": int(values["KORVA_INI_LONG_TAG"], 16),
    }


def encrypt(settings, plain):
    table = [(settings["start"] + k * settings["step"]) & 0xFF for k in range(256)]
    i = j = 0
    out = bytearray()
    for p in plain:
        i = (i + 1) & 0xFF
        a = table[i]
        t = (j + a) & 0xFF
        b = table[t]
        table[i], table[t] = b, a
        out.append(p ^ table[(a + b) & 0xFF])
        j = (t + p) & 0xFF
    return out


def envelope(settings, payload):
    n = len(payload)
    if n < 65527:
        frame = settings["short_magic"] + n.to_bytes(2, "little") + payload
        tag = settings["short_tag"]
    else:
        frame = settings["long_magic"] + n.to_bytes(4, "little") + payload
        tag = settings["long_tag"]
    sealed = encrypt(settings, frame)
    sealed[0] = tag
    return bytes(sealed)


def golden_files(settings):
    ids = BOUND_HOST_ID.to_bytes(4, "little") + BOUND_USER_ID.to_bytes(4, "little")
    header = bytes([7]) + settings["sig"][1:]
    return {
        "short_form.enc": envelope(settings, SHORT_TEXT + b"\0"),
        "long_form.enc": envelope(settings, long_text() + b"\0"),
        "bound_host_user.enc": header + envelope(settings, BOUND_TEXT + ids + b"\0"),
    }


if __name__ == "__main__":
    sys.exit(fixture_files.run(sys.argv, __doc__, lambda root: golden_files(defaults(root))))
