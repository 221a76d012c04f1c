"""libBundlor through ctypes, with every archive judged by independent readers:
Info-ZIP unzip and zipinfo, Python's zipfile and bsdtar reading from a pipe."""

import ctypes
import glob
import gzip
import importlib.util
import io
import os
import random
import shutil
import struct
import subprocess
import tempfile
import unittest
import zipfile
import zlib

LIB = ctypes.CDLL("libBundlor.so")  # by name; the test environment sets the search path
LIB.zipdir.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
LIB.zipdir.restype = ctypes.c_int


HERE = os.path.dirname(os.path.abspath(__file__))
DAMAGED = os.path.join(HERE, "damaged")


def load_damaged_maker():
    spec = importlib.util.spec_from_file_location("make_damaged", os.path.join(DAMAGED, "make.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def zipdir(folder, archive):
    return LIB.zipdir(os.fsencode(folder), os.fsencode(archive))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def run(*args, stdin=None):
    return subprocess.run(args, stdin=stdin, capture_output=True, check=False)


def text(n):
    words = "探矿权 mineral block 申请 coordinate area\r\n".encode("utf-8")
    return (words * (n // len(words) + 1))[:n]


class Scratch(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bundlor-py-")
        self.src = os.path.join(self.root, "src")
        self.out = os.path.join(self.root, "out")
        os.makedirs(self.src)
        os.makedirs(self.out)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def assert_readers_accept(self, archive, contents):
        """Every reader tests the archive; contents maps names to bytes."""
        r = run("unzip", "-tq", archive)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with zipfile.ZipFile(archive, metadata_encoding="gbk") as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(sorted(z.namelist()), sorted(contents))
            for name, data in contents.items():
                self.assertEqual(z.read(name), data, name)  # also compares local and central names
        # bsdtar reads the stream front to back, without the central directory's help.
        listing = os.path.join(self.root, "bsdtar")
        shutil.rmtree(listing, ignore_errors=True)
        os.makedirs(listing)
        with open(archive, "rb") as f:
            r = run("bsdtar", "-xf", "-", "-C", listing, stdin=f)
        self.assertEqual(r.returncode, 0, r.stderr)
        for name, data in contents.items():
            if name.isascii():
                with open(os.path.join(listing, name), "rb") as f:
                    self.assertEqual(f.read(), data, name)


class FreshArchive(Scratch):
    def test_mixed_folder(self):
        rnd = random.Random(7)
        contents = {
            "report.txt": text(50000),
            "bin/blob.dat": bytes(rnd.getrandbits(8) for _ in range(200000)),
            "bin/log.gz": gzip.compress(text(20000)),
            "empty.txt": b"",
            "deep/a/b/c.csv": b"x,y\r\n1,2\r\n" * 300,
            "地质/探矿权申请.txt": text(4000),
            "emoji-\U0001F600.txt": b"not in GBK",
        }
        for name, data in contents.items():
            write(os.path.join(self.src, name), data)
        write(os.path.join(self.src, ".hidden"), b"skip me")
        write(os.path.join(self.src, ".svn", "entries"), b"skip me")
        write(os.path.join(self.src, "deep", ".cache", "x"), b"skip me")
        archive = os.path.join(self.out, "fresh.zip")

        self.assertEqual(zipdir(self.src, archive), 0)
        self.assertEqual(os.listdir(self.out), ["fresh.zip"])
        self.assert_readers_accept(archive, contents)

        with zipfile.ZipFile(archive, metadata_encoding="gbk") as z:
            info = {i.filename: i for i in z.infolist()}
        self.assertEqual(info["bin/log.gz"].compress_type, zipfile.ZIP_STORED)
        self.assertEqual(info["empty.txt"].compress_type, zipfile.ZIP_STORED)
        self.assertEqual(info["report.txt"].compress_type, zipfile.ZIP_DEFLATED)
        # A name GBK can write is stored in GBK without the UTF-8 flag; others in UTF-8 with it.
        self.assertEqual(info["地质/探矿权申请.txt"].flag_bits & 0x800, 0)
        self.assertEqual(info["emoji-\U0001F600.txt"].flag_bits & 0x800, 0x800)

        # zipinfo sees DOS (fat) entries, deflated at normal level or stored.
        r = run("zipinfo", archive)
        self.assertEqual(r.returncode, 0)
        lines = [l.split() for l in r.stdout.decode("latin-1").splitlines() if l[:1] in "-r"]
        methods = {l[-1]: (l[2], l[5]) for l in lines if l[-1].isascii()}
        self.assertEqual(methods["report.txt"], ("fat", "defN"))
        self.assertEqual(methods["bin/log.gz"], ("fat", "stor"))

    def test_chinese_name_read_as_gbk(self):
        name = "资料/申请书-甲.txt"
        write(os.path.join(self.src, name), text(1000))
        archive = os.path.join(self.out, "cn.zip")
        self.assertEqual(zipdir(self.src, archive), 0)
        with open(archive, "rb") as f:
            raw = f.read()
        self.assertEqual(raw.count(name.encode("gbk")), 2)  # local header and central record
        self.assert_readers_accept(archive, {name: text(1000)})
        # bsdtar, told that names are GBK, extracts the file under its Chinese name.
        dest = os.path.join(self.root, "x")
        os.makedirs(dest)
        with open(archive, "rb") as f:
            r = subprocess.run(["bsdtar", "--options", "hdrcharset=GBK", "-xf", "-", "-C", dest], stdin=f,
                               capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(dest, name), "rb") as f:
            self.assertEqual(f.read(), text(1000))


class Unseekable(io.RawIOBase):
    """A write-only stream, so zipfile writes data descriptors after each entry."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)

    def tell(self):
        return len(self.data)

    def seekable(self):
        return False

    def seek(self, *args):
        raise OSError("not seekable")


def entry_spans(raw):
    """Each entry's bytes from its local header up to the next one (or the directory)."""
    with zipfile.ZipFile(io.BytesIO(raw)) as z:
        infos = z.infolist()
        end = z.start_dir
    starts = sorted(i.header_offset for i in infos) + [end]
    nxt = dict(zip(starts, starts[1:]))
    return {i.filename: raw[i.header_offset:nxt[i.header_offset]] for i in infos}


class UpdateArchive(Scratch):
    def make_python_archive(self, path):
        stream = Unseekable()
        with zipfile.ZipFile(stream, "w", compression=zipfile.ZIP_DEFLATED) as z:
            z.comment = b"archive comment kept"
            first = zipfile.ZipInfo("Docs/Readme.TXT", date_time=(2019, 3, 4, 5, 6, 8))
            first.comment = b"entry comment"
            first.extra = struct.pack("<HH", 0xCAFE, 4) + b"abcd"
            z.writestr(first, b"old readme " * 100)
            z.writestr("keep/plain.bin", bytes(range(256)) * 10, compress_type=zipfile.ZIP_STORED)
            z.writestr("changed.txt", b"old content")
        with open(path, "wb") as f:
            f.write(stream.data)
        return bytes(stream.data)

    def test_old_entries_kept_byte_for_byte(self):
        archive = os.path.join(self.out, "up.zip")
        old = self.make_python_archive(archive)
        with zipfile.ZipFile(archive) as z:
            self.assertTrue(all(i.flag_bits & 0x08 for i in z.infolist()))  # data descriptors present
        write(os.path.join(self.src, "docs", "README.txt"), b"same name in other case")
        write(os.path.join(self.src, "changed.txt"), b"new content is not taken")
        write(os.path.join(self.src, "new1.txt"), text(3000))
        write(os.path.join(self.src, "sub", "new2.bin"), bytes(1000))

        self.assertEqual(zipdir(self.src, archive), 0)
        self.assertEqual(os.listdir(self.out), ["up.zip"])
        with open(archive, "rb") as f:
            new = f.read()
        with zipfile.ZipFile(archive) as z:
            infos = z.infolist()
            self.assertEqual(z.comment, b"archive comment kept")
        names = [i.filename for i in infos]
        self.assertEqual(names, ["Docs/Readme.TXT", "keep/plain.bin", "changed.txt", "new1.txt", "sub/new2.bin"])
        self.assertEqual(infos[0].comment, b"entry comment")
        self.assertEqual(infos[0].extra, struct.pack("<HH", 0xCAFE, 4) + b"abcd")
        self.assertEqual(infos[0].date_time, (2019, 3, 4, 5, 6, 8))
        old_spans, new_spans = entry_spans(old), entry_spans(new)
        for name in ["Docs/Readme.TXT", "keep/plain.bin", "changed.txt"]:
            self.assertEqual(new_spans[name], old_spans[name], name)  # header, data and descriptor
        self.assert_readers_accept(archive, {
            "Docs/Readme.TXT": b"old readme " * 100,
            "keep/plain.bin": bytes(range(256)) * 10,
            "changed.txt": b"old content",
            "new1.txt": text(3000),
            "sub/new2.bin": bytes(1000),
        })

    def test_entries_of_other_methods_and_versions_kept_as_read(self):
        # An entry that this library cannot unpack (method 99, version needed 6.3), with sound extra
        # blocks in both headers, is not damaged: it is kept byte for byte.
        name, data = b"packed.bin", b"opaque bytes of another method"
        extra = struct.pack("<HH", 0x5455, 5) + b"\x01abcd" + struct.pack("<HH", 0xCAFE, 0)
        crc = zlib.crc32(b"what it unpacks to")
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, 99, 0x6000, 0x5A21, crc, len(data), 999,
                            len(name), len(extra)) + name + extra + data
        central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 63, 0, 99, 0x6000, 0x5A21, crc, len(data), 999,
                              len(name), len(extra), 0, 0, 0, 0x20, 0) + name + extra
        old = local + central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local), 0)
        archive = os.path.join(self.out, "other.zip")
        write(archive, old)
        write(os.path.join(self.src, "new.txt"), b"new")
        self.assertEqual(zipdir(self.src, archive), 0)
        with open(archive, "rb") as f:
            new = f.read()
        self.assertEqual(new[:len(local)], local)
        with zipfile.ZipFile(archive) as z:
            first, second = z.infolist()
            self.assertEqual((first.filename, first.compress_type, first.extract_version), ("packed.bin", 99, 63))
            self.assertEqual(first.extra, extra)
            self.assertEqual(z.read(second), b"new")

    def test_archive_behind_a_stub(self):
        plain = os.path.join(self.root, "plain.zip")
        with zipfile.ZipFile(plain, "w") as z:
            z.writestr("old.txt", b"old")
        stub = b"MZ" + bytes(510)
        archive = os.path.join(self.out, "sfx.exe")
        with open(plain, "rb") as f:
            write(archive, stub + f.read())  # offsets do not count the stub
        write(os.path.join(self.src, "new.txt"), b"new")
        self.assertEqual(zipdir(self.src, archive), 0)
        with open(archive, "rb") as f:
            self.assertEqual(f.read(len(stub)), stub)
        self.assert_readers_accept(archive, {"old.txt": b"old", "new.txt": b"new"})

    def test_unsafe_names_refused(self):
        write(os.path.join(self.src, "a.txt"), b"a")
        for bad in ["../evil.txt", "/etc/evil", "ok/../../evil", "C:/evil.txt", "..\\evil.txt"]:
            with self.subTest(name=bad):
                archive = os.path.join(self.out, "bad.zip")
                with zipfile.ZipFile(archive, "w") as z:
                    z.writestr("fine.txt", b"fine")
                    z.writestr(zipfile.ZipInfo(bad), b"evil")
                with open(archive, "rb") as f:
                    before = f.read()
                self.assertEqual(zipdir(self.src, archive), 25902)  # nothing written
                with open(archive, "rb") as f:
                    self.assertEqual(f.read(), before)
                self.assertEqual(os.listdir(self.out), ["bad.zip"])


def without_signatures(data):
    """data with every "PK" and "P[" broken up, so that no zip header signature can stand in it."""
    return data.replace(b"PK", b"Pk").replace(b"P[", b"P{")


class ExistingTarget(Scratch):
    """Where the line runs: a file without any zip header signature is no zip
    archive and is replaced; a file with one is a zip archive, and when it
    cannot be read consistently it is damaged, refused and kept."""

    def update(self, old):
        archive = os.path.join(self.out, "t.zip")
        write(archive, old)
        write(os.path.join(self.src, "new.txt"), b"new file")
        return archive, zipdir(self.src, archive)

    def test_no_zip_signature_anywhere_is_replaced(self):
        rnd = random.Random(5)
        cases = {
            "text file": "探矿权申请 notes\r\n".encode("gbk") * 500,
            "19 bytes of junk": bytes(range(19)),
            "empty file": b"",
            "one byte": b"P",
            "PK without a header after it": b"PKZIP 2.04g\r\nPK\x05\x07 PK\x03",
            "noise": without_signatures(bytes(rnd.getrandbits(8) for _ in range(300000))),
        }
        for what, old in cases.items():
            with self.subTest(what):
                archive, rc = self.update(old)
                self.assertEqual(rc, 0)
                self.assertEqual(os.listdir(self.out), ["t.zip"])  # no temporary file left
                self.assert_readers_accept(archive, {"new.txt": b"new file"})

    def test_replaced_file_keeps_its_permissions(self):
        archive = os.path.join(self.out, "t.zip")
        write(archive, b"some text")
        os.chmod(archive, 0o640)
        write(os.path.join(self.src, "new.txt"), b"new file")
        self.assertEqual(zipdir(self.src, archive), 0)
        self.assertEqual(os.stat(archive).st_mode & 0o777, 0o640)

    def assert_refused(self, old):
        archive, rc = self.update(old)
        self.assertEqual(rc, 25900)
        with open(archive, "rb") as f:
            self.assertEqual(f.read(), old)  # byte for byte
        self.assertEqual(os.listdir(self.out), ["t.zip"])

    def test_any_zip_signature_makes_a_damaged_archive(self):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", compression=zipfile.ZIP_DEFLATED) as z:
            z.writestr("a.txt", text(5000))
            z.writestr("b.txt", text(300))
        good = buf.getvalue()
        text_part = "plain text\r\n".encode() * 50
        cases = {
            "cut in the second entry": good[:good.index(b"PK\x03\x04", 4) + 40],
            "cut in the end record": good[:-8],
            "local header signature inside text": text_part + b"PK\x03\x04" + text_part,
            "19 bytes starting like a local header": b"PK\x03\x04" + bytes(15),
            "end record without a directory": text_part + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, 46, 0, 0),
            "earlier large end record signature inside junk":
                bytes(range(40)) + struct.pack("<IHHHHIQH", 0x06055B50, 0, 0, 1, 1, 46, 0, 0) + bytes(40),
        }
        for what, old in cases.items():
            with self.subTest(what):
                self.assert_refused(old)

    def test_empty_archive_keeps_what_stands_before_it(self):
        junk = without_signatures(bytes(range(256)) * 4)
        for what, end in [("end record", struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0, 0, 0, 0, 0)),
                          ("earlier large end record", struct.pack("<IHHHHIQH", 0x06055B50, 0, 0, 0, 0, 0, 0, 0))]:
            with self.subTest(what):
                archive, rc = self.update(junk + end)
                self.assertEqual(rc, 0)
                with open(archive, "rb") as f:
                    self.assertEqual(f.read(len(junk)), junk)
                self.assert_readers_accept(archive, {"new.txt": b"new file"})

    def test_damaged_fixtures_refused(self):
        fixtures = sorted(glob.glob(os.path.join(DAMAGED, "*.zip")))
        self.assertGreaterEqual(len(fixtures), 9)
        for path in fixtures:
            with self.subTest(os.path.basename(path)):
                with open(path, "rb") as f:
                    self.assert_refused(f.read())

    def test_extra_field_fixtures_are_damaged_for_an_outside_reader(self):
        # bsdtar reading front to back judges the extra fields the same way.
        for name in ["local-extra-block-past-field.zip", "central-extra-block-past-field.zip"]:
            with self.subTest(name), open(os.path.join(DAMAGED, name), "rb") as f:
                r = run("bsdtar", "-tf", "-", stdin=f)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(b"Extra data overflow", r.stderr)

    def test_fixtures_are_made_from_a_sound_archive(self):
        archive, rc = self.update(load_damaged_maker().intact())
        self.assertEqual(rc, 0)
        self.assert_readers_accept(archive, {"a.txt": b"alpha\n" * 10, "b.txt": b"beta\n" * 12, "new.txt": b"new file"})


class SystemEntries(Scratch):
    def test_links_that_lead_nowhere_are_passed_over(self):
        write(os.path.join(self.src, "a.txt"), b"a")
        write(os.path.join(self.src, "sub", "b.txt"), b"b")
        os.symlink(os.path.join(self.root, "gone"), os.path.join(self.src, "dangling.txt"))
        os.symlink("loop2", os.path.join(self.src, "loop1"))
        os.symlink("loop1", os.path.join(self.src, "loop2"))
        os.symlink("self", os.path.join(self.src, "self"))
        os.symlink("x" * 300, os.path.join(self.src, "name-too-long"))
        os.symlink("..", os.path.join(self.src, "sub", "up"))  # a folder reached through a link is not walked
        os.symlink("b.txt", os.path.join(self.src, "sub", "link-to-b.txt"))  # a link to a file is followed
        os.mkfifo(os.path.join(self.src, "pipe"))
        archive = os.path.join(self.out, "t.zip")
        self.assertEqual(zipdir(self.src, archive), 0)
        self.assertEqual(os.listdir(self.out), ["t.zip"])
        self.assert_readers_accept(archive, {"a.txt": b"a", "sub/b.txt": b"b", "sub/link-to-b.txt": b"b"})


class Exports(unittest.TestCase):
    def test_only_zipdir(self):
        r = run("nm", "-D", "--defined-only", os.environ["BUNDLOR_LIBRARY_FILE"])
        self.assertEqual(r.returncode, 0)
        symbols = [l.split()[-1] for l in r.stdout.decode().splitlines() if l.strip()]
        self.assertEqual(symbols, ["zipdir"])


@unittest.skipUnless(os.environ.get("BUNDLOR_LARGE"), "runs as archiver_python_large")
class Zip64(Scratch):
    SIZE = (4 << 30) + (3 << 20)  # just over 4 GiB, sparse

    def test_sparse_file_over_4_gib(self):
        big = os.path.join(self.src, "big.img")
        with open(big, "wb") as f:
            f.truncate(self.SIZE)
            f.seek(self.SIZE - 5)
            f.write(b"tail!")
        write(os.path.join(self.src, "z-after.txt"), b"after the big one")
        archive = os.path.join(self.out, "big.zip")
        self.assertEqual(zipdir(self.src, archive), 0)

        with zipfile.ZipFile(archive) as z:
            info = z.getinfo("big.img")
            self.assertEqual(info.file_size, self.SIZE)
            self.assertEqual(z.read("z-after.txt"), b"after the big one")
            with z.open("big.img") as f:  # reads through to the CRC check
                total = 0
                last = b""
                while chunk := f.read(1 << 24):
                    total += len(chunk)
                    last = (last + chunk)[-5:]
            self.assertEqual((total, last), (self.SIZE, b"tail!"))
        r = run("unzip", "-tq", archive)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with open(archive, "rb") as f:
            p = subprocess.Popen(["bsdtar", "-xOf", "-", "big.img"], stdin=f, stdout=subprocess.PIPE)
            total = 0
            while chunk := p.stdout.read(1 << 24):
                total += len(chunk)
            self.assertEqual(p.wait(), 0)
        self.assertEqual(total, self.SIZE)

    def test_more_entries_than_the_end_record_counts(self):
        count = 70000  # above 65535: the zip64 end record carries the count
        for i in range(count):
            write(os.path.join(self.src, "d%02d" % (i // 1000), "f%05d.txt" % i), b"x" * (i % 7))
        archive = os.path.join(self.out, "many.zip")
        self.assertEqual(zipdir(self.src, archive), 0)
        write(os.path.join(self.src, "zz-new.txt"), b"added later")
        self.assertEqual(zipdir(self.src, archive), 0)  # the update reads the zip64 records back
        r = run("unzip", "-tq", archive)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())
            names = z.namelist()
        self.assertEqual((len(names), names[0], names[-1]), (count + 1, "d00/f00000.txt", "zz-new.txt"))
        with open(archive, "rb") as f:
            r = run("bsdtar", "-tf", "-", stdin=f)
        self.assertEqual(len(r.stdout.splitlines()), count + 1)


if __name__ == "__main__":
    unittest.main()
