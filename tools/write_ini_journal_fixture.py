#!/usr/bin/env python3
"""Writes the INI journal fixture of tests/fixtures/ini/: a file as a stopped
rewrite left it and the rollback journal of that rewrite.

Usage: write_ini_journal_fixture.py SOURCE_ROOT [--check]

With --check nothing is written: exits 1, naming each file, when a committed
file differs from what this writer makes, else 0.

An implementation of the journal's layout of its own, independent of the
library's (the layout is described in src/config/journal/ini_journal_format.h).
The rewrite changes "hunter2" to "changed" at byte 18 and drops the last
section: the new text is 1024 bytes, exactly two 512-byte pieces, so a change
in how the pieces are counted shows. The journal names inode 0 and no birth
time: the test puts the inode of its copy of the file in and seals it again.
"""
import sys

import fixture_files

PIECE_SIZE = 512
NO_BIRTH_TIME = 0xFFFFFFFF
PAD = b"x" * 987
NEW_TEXT = b"[secret]\npassword=changed\n\n[pad]\nk=" + PAD + b"\n\n"
OLD_TEXT = b"[secret]\npassword=hunter2\n\n[pad]\nk=" + PAD + b"\n\n[old]\nk=1\n\n"
OFFSET = 18


def crc32c(data):
    """The CRC-32C (Castagnoli, reflected), bit by bit."""
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ (0x82F63B78 if crc & 1 else 0)
    return crc ^ 0xFFFFFFFF


def le(value, size):
    return value.to_bytes(size, "little")


def pieces(offset, new_length):
    """The (start, end) of each piece of the new text from offset: the file's
    blocks of PIECE_SIZE bytes, the first cut at offset, the last at new_length."""
    start = offset
    while start < new_length:
        end = min(new_length, (start // PIECE_SIZE + 1) * PIECE_SIZE)
        yield start, end
        start = end


def journal(old, new, offset):
    assert old[:offset] == new[:offset] and old[offset] != new[offset]
    header = (b"KVJOURN3" + le(0, 8) + le(0, 8) + le(len(old), 8) + le(offset, 8) + le(len(new), 8) +
              le(0, 8) + le(NO_BIRTH_TIME, 4) + le(crc32c(new[:offset]), 4))
    assert len(header) == 64
    sums = b"".join(le(crc32c(new[start:end]), 4) for start, end in pieces(offset, len(new)))
    body = header + sums + old[offset:]
    return body + le(crc32c(body), 4)


def journal_fixture_files():
    assert len(NEW_TEXT) == 2 * PIECE_SIZE
    return {
        "stopped_rewrite.ini": NEW_TEXT,
        "stopped_rewrite.ini-journal": journal(OLD_TEXT, NEW_TEXT, OFFSET),
    }


if __name__ == "__main__":
    sys.exit(fixture_files.run(sys.argv, __doc__, lambda root: journal_fixture_files()))
