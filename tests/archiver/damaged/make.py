"""Writes the damaged zip archives of this folder, each an archive that a
reader could take for sound but whose offsets, sizes or names do not add up.
Every one must be refused as damaged and kept unchanged.

    python3 make.py        rewrites the *.zip files beside this script

intact() gives the sound archive the faults are made from; the tests check
that it is accepted, so that each fixture is refused for its fault alone."""

import base64
import os
import struct
import zlib

TIME, DATE = 0x6000, 0x5A21  # 2025-01-01 12:00:00
ZIP64_MAX = 0xFFFFFFFF


def local_header(name, data, crc=None, size=None, extra=b"", flags=0):
    size = len(data) if size is None else size
    crc = zlib.crc32(data) if crc is None else crc
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 0, TIME, DATE, crc, size, size,
                       len(name), len(extra)) + name + extra


def central_record(name, data, offset, csize=None, usize=None, extra=b"", flags=0):
    csize = len(data) if csize is None else csize
    usize = len(data) if usize is None else usize
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, 0, TIME, DATE, zlib.crc32(data),
                       csize, usize, len(name), len(extra), 0, 0, 1, 0x20, offset) + name + extra


def end_record(count, size, offset, comment=b""):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, offset, len(comment)) + comment


def zip64_end(count, size, offset, at):
    record = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, at, 1)
    return record + locator + end_record(0xFFFF, ZIP64_MAX, ZIP64_MAX)


FILES = [(b"a.txt", b"alpha\n" * 10), (b"b.txt", b"beta\n" * 12)]


def archive(files=FILES, local_names=None, local_fields=None, central_extra=None, records=None, contents=None,
            zip64=None, count=None):
    """Stored entries, then the directory. local_names replaces names in local
    headers, local_fields maps a name to other local header values (size,
    flags, extra); central_extra maps a name to (csize, usize, offset, extra) of its
    central record; records lists (name, offset of its local header) when the
    directory differs from the entries, contents the data of names that are
    not among files; zip64 gives the directory offset written into a zip64
    end record."""
    body = b""
    offsets = {}
    for name, data in files:
        offsets[name] = len(body)
        body += local_header((local_names or {}).get(name, name), data, **(local_fields or {}).get(name, {})) + data
    contents = {**dict(files), **(contents or {})}
    directory = b""
    for name, offset in records or [(n, offsets[n]) for n, _ in files]:
        csize, usize, off, extra = (central_extra or {}).get(name, (None, None, offset, b""))
        directory += central_record(name, contents[name], off, csize, usize, extra)
    n = len(records or files) if count is None else count
    if zip64 is None:
        return body + directory + end_record(n, len(directory), len(body))
    return body + directory + zip64_end(n, len(directory), zip64, len(body) + len(directory))


CENTRAL_EXTRA_PAST_FIELD = base64.b64decode(
    "UEsDBBQAAAAIMtnljl0TLUMbBwAAACwBAAAOAAAAYS9kZWVwL29uZS50eHSjqBgFxAIAUEsDBBQA"
    "AAAIANlhjl1OpMrPHAAAABoAAAANAAAAZnIAAACAAQAAAABiabQzrDcws0ktUkjLzElVyE9TKMlI"
    "LK03tDNNBQBQSwECFAMUAAAACADZYY5dEy1DGwcAAAAsAQAADgAAAAAAAAAAAAAAgAEAAAAAYS9k"
    "ZWVwL29uZS50eHRQSwECFANgAAAACADZYY5dTqTKzxwAAAAaAAAADQAOAAAAAAAAAAAAgAEzAAAA"
    "ZnIAAACAAQAAAABiaVBLBQYAAAAAAgACAHcAAAB6AAAAgAEzAAQAmo2ajJgABAAAAABQWwUGAAAA"
    "AIABAGZyZXNoLW9uCADZYY5dEy1DAAAAAAAAUFsFBgYzAAQAZnJlbVAUAAAACJKSkpItb25lLml2"
    "ZSBjb21tZW50eHR0UEsFBgAAAAACAAIAxQAAAHoAAAAPAGFyY2hpdmUgY29tbWVudA==")


def intact():
    return archive()


def inner_zip_entry():
    """One stored entry whose data is itself a stored entry: the inner local
    header lies inside the outer entry's data."""
    inner = local_header(b"inner.txt", b"inner\n") + b"inner\n"
    return [(b"outer.bin", inner)], len(local_header(b"outer.bin", inner))


def fixtures():
    outer, inner_at = inner_zip_entry()
    wrap = (1 << 64) - 20  # data start + this wraps to 20 bytes before the data
    return {
        # The local header names another entry than its central record.
        "name-differs-same-length.zip": archive(local_names={b"b.txt": b"c.txt"}),
        "name-differs-in-length.zip": archive(local_names={b"b.txt": b"b.txt.exe"}),
        # The local header's sizes are not the central record's.
        "local-size-differs.zip": archive(local_fields={b"a.txt": {"size": 50}}),
        "local-size-zip64-without-block.zip": archive(local_fields={b"a.txt": {"size": ZIP64_MAX}}),
        # The local header announces a data descriptor that the central record does not.
        "descriptor-flag-differs.zip": archive(local_fields={b"b.txt": {"flags": 8}}),
        # A zip64 compressed size that wraps the end of the entry past 2^64.
        "zip64-size-wraps.zip": archive(central_extra={
            b"a.txt": (ZIP64_MAX, ZIP64_MAX, 0, struct.pack("<HHQQ", 1, 16, 60, wrap))}),
        # A zip64 local header offset far beyond the file.
        "zip64-offset-beyond-file.zip": archive(central_extra={
            b"b.txt": (None, None, ZIP64_MAX, struct.pack("<HHQ", 1, 8, (1 << 64) - 90))}),
        # Three directory records share one entry's bytes.
        "entries-share-one-header.zip": archive(records=[(b"a.txt", 0)] * 3),
        # A second entry starts inside the first one's data.
        "entry-inside-another.zip": archive(files=outer, records=[(b"outer.bin", 0), (b"inner.txt", inner_at)],
                                            contents={b"inner.txt": b"inner\n"}),
        # A zip64 end record whose directory offset is 2^63 or more.
        "zip64-directory-offset-2-63.zip": archive(zip64=1 << 63),
        "zip64-directory-offset-max.zip": archive(zip64=(1 << 64) - 1),
        # The directory holds more records than the end record counts.
        "count-below-records.zip": archive(count=1),
        # An extra field whose block claims more bytes than the field holds: in a
        # local header, and in a central record (an archive a fuzzer made).
        "local-extra-block-past-field.zip": archive(local_fields={
            b"b.txt": {"extra": struct.pack("<HH", 0x5455, 9) + b"\x01abcd"}}),
        "central-extra-block-past-field.zip": CENTRAL_EXTRA_PAST_FIELD,
    }


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, data in fixtures().items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)
