// Bundlor with whatever stands at its target: the input is the existing target file, and zipdir packs
// a small folder into it. An archive written with result 0 is read back by the reader below, which
// shares nothing with Bundlor: the end records, every central record and local header, all within
// the file and without overlapping, and the folder's files present with their content. Any other
// result must leave the target byte for byte as it was, and no temporary file may stay behind.
#include "FuzzSupport.h"

#include "zipdir.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file of the folder that zipdir packs: its path relative to that folder, with '/' between
// parts, and its content.
struct FreshFile {
    const char* name;
    QByteArray content;
};

const std::vector<FreshFile>& freshFiles()
{
    // Two files: a 12-byte CRLF line repeated 20 times (240 bytes), and 1024 bytes of i*7%256;
    // since 7 and 256 share no factor, each byte value appears four times (for example i=37 gives
    // 259%256=3).
    static const std::vector<FreshFile> files = [] {
        QByteArray binary;
        for (int i = 0; i < 1024; ++i)
            binary.append(char(i * 7 % 256));
        return std::vector<FreshFile>{{"fresh-one.txt", QByteArray("first file\r\n").repeated(20)},
                                      {"sub/fresh-two.bin", binary}};
    }();
    return files;
}

QString packedFolder()
{
    // The folder is written once per process, and every input packs the same files; mkpath also
    // creates the "sub" folder.
    static const QString folder = [] {
        const QString root = fuzz::scratchFolder() + QStringLiteral("/packed");
        for (const FreshFile& f : freshFiles()) {
            const QString path = root + QLatin1Char('/') + QString::fromUtf8(f.name);
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            fuzz::require(out.open(QIODevice::WriteOnly) && out.write(f.content) == f.content.size(),
                          "cannot write the folder to pack");
        }
        return root;
    }();
    return folder;
}

// Bounds-checked little-endian reads over an archive; it holds a reference, so the array must
// outlive it.
class Bytes {
public:
    explicit Bytes(const QByteArray& b) : m_b(b) {}
    quint64 size() const { return quint64(m_b.size()); }
    // Written as n <= size - at so that a large at plus n cannot wrap around and pass the check.
    bool has(quint64 at, quint64 n) const { return at <= size() && n <= size() - at; }
    // Reads n bytes, the highest first, shifting each in; the bytes 50 4b 05 06 give 0x06054b50.
    quint64 le(quint64 at, int n) const
    {
        fuzz::require(has(at, quint64(n)), "archive read past its end");
        quint64 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | quint8(m_b[qsizetype(at) + i]);
        return v;
    }
    QByteArray mid(quint64 at, quint64 n) const
    {
        fuzz::require(has(at, n), "archive read past its end");
        return m_b.mid(qsizetype(at), qsizetype(n));
    }

private:
    const QByteArray& m_b;
};

// An entry's fields as its central record gives them, after any zip64 values; begin and end are
// used for the overlap check.
struct Entry {
    QByteArray name;
    quint64 method = 0, crc = 0, packed = 0, size = 0, offset = 0;
    quint64 begin = 0, end = 0;  // the local header through the end of the data
};

// Reads a zip64 extended information block for the fields that hold 0xFFFFFFFF.
void readZip64(const Bytes& b, quint64 extra, quint64 extraLength, Entry& e)
{
    // Walks the blocks of the extra field, each a 2-byte id and a 2-byte length; a tail shorter
    // than 4 bytes is not read.
    quint64 at = extra;
    while (at + 4 <= extra + extraLength) {
        const quint64 id = b.le(at, 2), len = b.le(at + 2, 2);
        fuzz::require(at + 4 + len <= extra + extraLength, "an extra block runs past its field");
        if (id == 1) {
            quint64 p = at + 4;
            // In the zip64 block (id 1), 8-byte values follow in the order size, packed, offset,
            // and only for the fields that hold 0xFFFFFFFF.
            for (quint64* field : {&e.size, &e.packed, &e.offset}) {
                if (*field != 0xFFFFFFFF)
                    continue;
                fuzz::require(p + 8 <= at + 4 + len, "a zip64 block lacks a field");
                *field = b.le(p, 8);
                p += 8;
            }
        }
        at += 4 + len;
    }
}

// Stored data (method 0) is returned as it is; deflate (method 8) is inflated as a raw stream
// (negative window bits, no zlib header) into a buffer of exactly the recorded size, and ok is
// true only when the stream ends and fills the buffer exactly. Any other method, or a size above 1
// MiB, gives an empty array with ok false.
QByteArray inflated(const QByteArray& packed, quint64 method, quint64 size, bool& ok)
{
    ok = false;
    if (method == 0) {
        ok = true;
        return packed;
    }
    if (method != 8 || size > 1 << 20)
        return {};
    QByteArray out(qsizetype(size), '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    return out;
}

void checkArchive(const QByteArray& archive, const QByteArray& previous)
{
    const Bytes b(archive);
    // The end record: the last one whose comment reaches exactly to the end of the file.
    fuzz::require(b.size() >= 22, "a written archive is shorter than an end record");
    quint64 end = 0;
    bool found = false;
    // Scans back from the last place a 22-byte end record fits, at most 22 + 0xFFFF bytes from the
    // end (the largest comment); for a 100-byte file the first candidate is at 78, and it is taken
    // only when 78 + 22 + its comment length equals 100.
    for (quint64 at = b.size() - 22 + 1; at-- > 0 && b.size() - at <= 22 + 0xFFFF;) {
        if (b.le(at, 4) == 0x06054b50 && at + 22 + b.le(at + 20, 2) == b.size()) {
            end = at;
            found = true;
            break;
        }
    }
    fuzz::require(found, "a written archive has no end record");
    fuzz::require(b.le(end + 4, 2) == 0 && b.le(end + 6, 2) == 0, "a written archive names other disks");
    quint64 count = b.le(end + 10, 2), dirSize = b.le(end + 12, 4), dirOffset = b.le(end + 16, 4);
    fuzz::require(b.le(end + 8, 2) == count, "the end record's two entry counts differ");
    quint64 dirEnd = end;
    // A field at its 16-bit or 32-bit maximum sends the reader to the zip64 end record, whose
    // offset stands 8 bytes into the 20-byte locator just before the end record; the directory
    // then ends where that record begins.
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
        fuzz::require(end >= 20 && b.le(end - 20, 4) == 0x07064b50, "a zip64 end record has no locator");
        const quint64 record = b.le(end - 20 + 8, 8);
        fuzz::require(b.has(record, 56) && record + 56 <= end - 20 && b.le(record, 4) == 0x06064b50,
                      "the zip64 locator points to no zip64 end record");
        count = b.le(record + 32, 8);
        dirSize = b.le(record + 40, 8);
        dirOffset = b.le(record + 48, 8);
        dirEnd = record;
    }
    // The directory must fill exactly the bytes from its offset to the end records.
    fuzz::require(dirOffset <= dirEnd && dirSize == dirEnd - dirOffset,
                  "the central directory does not end where the end records begin");

    std::vector<Entry> entries;
    quint64 at = dirOffset;
    // A central record is 46 fixed bytes (method at 10, CRC at 16, sizes at 20 and 24, name, extra
    // and comment lengths at 28, 30 and 32, local offset at 42), then its name, extra field and
    // comment.
    for (quint64 i = 0; i < count; ++i) {
        fuzz::require(at + 46 <= dirEnd && b.le(at, 4) == 0x02014b50, "a central record is missing");
        Entry e;
        e.method = b.le(at + 10, 2);
        e.crc = b.le(at + 16, 4);
        e.packed = b.le(at + 20, 4);
        e.size = b.le(at + 24, 4);
        e.offset = b.le(at + 42, 4);
        const quint64 nameLength = b.le(at + 28, 2), extraLength = b.le(at + 30, 2), commentLength = b.le(at + 32, 2);
        fuzz::require(at + 46 + nameLength + extraLength + commentLength <= dirEnd, "a central record runs past the directory");
        e.name = b.mid(at + 46, nameLength);
        // The zip64 values replace the saturated fields before the offset is used for the local
        // header.
        readZip64(b, at + 46 + nameLength, extraLength, e);
        at += 46 + nameLength + extraLength + commentLength;

        // A local header is 30 fixed bytes, with its name length at 26 and its extra length at 28;
        // its data follows its name and extra field.
        fuzz::require(b.has(e.offset, 30) && b.le(e.offset, 4) == 0x04034b50, "a central record points to no local header");
        const quint64 localName = b.le(e.offset + 26, 2), localExtra = b.le(e.offset + 28, 2);
        fuzz::require(b.has(e.offset + 30, localName + localExtra), "a local header runs past the end of the archive");
        fuzz::require(b.mid(e.offset + 30, localName) == e.name, "a local header names another entry");
        e.begin = e.offset;
        const quint64 data = e.offset + 30 + localName + localExtra;
        // The data must end at or before the directory; the subtraction avoids the overflow of
        // data + packed.
        fuzz::require(data <= dirOffset && e.packed <= dirOffset - data, "an entry's data runs into the directory");
        e.end = data + e.packed;
        entries.push_back(e);
    }
    fuzz::require(at == dirEnd, "the central directory holds more than its records");

    std::vector<std::pair<quint64, quint64>> spans;
    for (const Entry& e : entries)
        spans.emplace_back(e.begin, e.end);
    // After sorting by start, each span must begin at or after the previous one's end; spans that
    // touch are allowed.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        fuzz::require(spans[i].first >= spans[i - 1].second, "two entries overlap");

    // Several entries may share a name; each of them is checked, and at least one must exist.
    for (const FreshFile& f : freshFiles()) {
        bool present = false;
        for (const Entry& e : entries) {
            if (e.name != f.name)
                continue;
            bool ok = false;
            // e.end - e.packed is where the entry's data starts.
            const QByteArray data = inflated(b.mid(e.end - e.packed, e.packed), e.method, e.size, ok);
            const bool fresh = ok && data == f.content && e.size == quint64(f.content.size())
                               && e.crc == crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
            // An entry of that name that is not the file's content was kept from the previous archive.
            fuzz::require(fresh || previous.contains(f.name), QStringLiteral("the entry %1 does not hold the file").arg(f.name));
            present = true;
        }
        fuzz::require(present, QStringLiteral("the file %1 has no entry").arg(f.name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    const QString folder = packedFolder();
    const QString targetFolder = fuzz::scratchFolder() + QStringLiteral("/target");
    // The target's folder is made first, as writeScratchFile only opens the file and does not
    // create folders.
    QDir().mkpath(targetFolder);
    // The input bytes are copied, so they stay available to compare with the target after zipdir
    // has run.
    const QByteArray previous(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString target = fuzz::writeScratchFile(QStringLiteral("target/archive.zip"), previous);

    const int rc = zipdir(QFile::encodeName(folder).constData(), QFile::encodeName(target).constData());

    // Hidden files are listed too, so a temporary file left beside the target fails the check.
    fuzz::require(QDir(targetFolder).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("archive.zip")},
                  "the target's folder holds other files after zipdir");
    QFile written(target);
    fuzz::require(written.open(QIODevice::ReadOnly), "the target is gone after zipdir");
    const QByteArray after = written.readAll();
    if (rc != ZIPDIR_OK) {
        fuzz::require(after == previous, QStringLiteral("zipdir returned %1 and changed the target").arg(rc));
        return 0;
    }
    checkArchive(after, previous);
    return 0;
}
