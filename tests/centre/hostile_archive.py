"""Writes an archive of a unit's year that is wrong in one way.

    hostile_archive.py KIND OUT ENTRY

ENTRY is the year file's name the archive ought to hold; KIND says what is
wrong (see KINDS). The entry's text is a few faults.
"""
import io
import struct
import sys
import zipfile

FAULT = b"2026-01-02 10:00^1^a^b^c^d^e^f^\r\n"


def honest(entry, text=FAULT * 3, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        z.writestr(zipfile.ZipInfo(entry), text, compress_type=method)
    return bytearray(out.getvalue())


def central_offset(data):
    # The end of central directory record is the last 22 bytes (no comment).
    assert data[-22:-18] == b"PK\x05\x06"
    return struct.unpack_from("<I", data, len(data) - 22 + 16)[0]


def patch_both(data, local_at, central_at, fmt, value):
    """Sets a field of the one entry in its local and its central header."""
    cd = central_offset(data)
    struct.pack_into(fmt, data, local_at, value)
    struct.pack_into(fmt, data, cd + central_at, value)
    return data


def two_entries(entry):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(entry, FAULT)
        z.writestr("readme.txt", b"x")
        z.writestr("other.dat", b"y")
    return out.getvalue()


def empty(entry):
    out = io.BytesIO()
    zipfile.ZipFile(out, "w").close()
    return out.getvalue()


def bomb(entry):
    # 16 MB of faults that inflate from a small entry declaring 100 bytes.
    data = honest(entry, FAULT * (16 * 1024 * 1024 // len(FAULT)))
    return patch_both(data, 22, 24, "<I", 100)


def shorter(entry):
    # Declares more than it holds.
    data = honest(entry)
    return patch_both(data, 22, 24, "<I", len(FAULT) * 3 + 50)


def bad_crc(entry):
    data = honest(entry)
    return patch_both(data, 14, 16, "<I", 0x12345678)


def encrypted(entry):
    # The general purpose flag's bit 0: traditional PKWARE encryption.
    data = honest(entry)
    return patch_both(data, 6, 8, "<H", 1)


def large(entry):
    # Declares (truthfully) 4000 bytes.
    return honest(entry, FAULT * (4000 // len(FAULT) + 1))


def stored(entry):
    return honest(entry, method=zipfile.ZIP_STORED)


def bzip2(entry):
    return honest(entry, method=zipfile.ZIP_BZIP2)


def truncated(entry):
    data = honest(entry, FAULT * 50)
    return data[: len(data) // 2]


def garbage(entry):
    return b"PK\x03\x04" + bytes(range(256)) * 4


# A sound fault, reported and cleared on 2 January 2026.
CLEARED = b"02.01.2026^10:00^a^02.01.2026^11:00^b^c^d^\r\n"


def inflates_200mb(entry):
    # An honest archive of about 600 kB whose year file is 200 MB of faults.
    return honest(entry, CLEARED * (200 * 1024 * 1024 // len(CLEARED)))


KINDS = {
    "good": lambda e: honest(e),
    "stored": stored,
    "bzip2": bzip2,
    "two": two_entries,
    "empty": empty,
    "dotdot": lambda e: honest("../" + e),
    "subfolder": lambda e: honest("units/" + e),
    "backslash": lambda e: honest("units\\" + e),
    "absolute": lambda e: honest("/" + e),
    "wrongname": lambda e: honest("2026other.dat"),
    "uppername": lambda e: honest(e.upper()),
    "bomb": bomb,
    "shorter": shorter,
    "badcrc": bad_crc,
    "encrypted": encrypted,
    "large": large,
    "truncated": truncated,
    "garbage": garbage,
    "inflates200mb": inflates_200mb,
}

if __name__ == "__main__":
    kind, out, entry = sys.argv[1:4]
    with open(out, "wb") as f:
        f.write(KINDS[kind](entry))
