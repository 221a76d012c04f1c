// Random sequences of the attachment manager's actions across stores, judged after every store by the
// exact oracle of StoreSequence (tests/attachments): each document the storage folder hands in holds
// bytes of its own entry, never another entry's, also as a kill at any point of a store leaves it;
// every claim exists; the folder holds nothing its list does not name; no copy is lost whose entry
// still links a source the store could not read; nothing outside the working and storage folders
// changes; every file the user put into the storage folder stays as it was; an edit of a stored
// document the store replaces or removes is never lost, never handed in, and lies beside the folder,
// named by the store (after a kill, by the next start).
//
// The input is read two bytes at a time: an action and its argument.
//   0 link (argument: material, row, extension and its letter case)   1 clear   2 delete   3 增加文件
//   4 rename (titles shaped like 其他新增材料n, prefixes of each other, ...)   5 source vanishes
//   6 source comes back   7 保 存   8 保 存 on a full disk (a byte count)   9 保 存 stopped at the n-th
//   file operation   10 reopen the stored submission   11 reopen it from a copy in another folder
//   12 that copy is removed   13 保 存, judging the folder as a kill before each of its file operations
//   leaves it (argument bit 0: on a file system without hard links; bit 1: without the exchange of
//   two names in one rename)   14 the user writes a file of their own into the storage folder
//   (argument: at its top, in a material's folder, in a folder of their own; its name text, Latin-1,
//   GBK, in a folder of a GBK name, or a stored document's in another letter case)   15 清除附件 on every
//   link   16 the run ends and the next one opens the stored submission (argument bit 0: the stamps
//   kept beside the storage folder are gone, as for a folder an earlier version stored)   17 the user changes an
//   entry's stored document (argument: material, row, and how: written over, an editor's save, the
//   same size)
#include "FuzzSupport.h"
#include "StoreSequence.h"
#include "core/FileOperationHooks.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

const char* const kExtensions[] = {"pdf", "PDF", "doc", "Pdf", "jpg"};

QString titleFor(int argument)
{
    switch (argument % 6) {
    case 0: return QStringLiteral("其他新增材料%1").arg(argument / 6 % 6 + 1);
    case 1: return QStringLiteral("附件1");
    case 2: return QStringLiteral("附件1.1");
    case 3: return QStringLiteral("附件");
    case 4: return QStringLiteral("删我");
    default: return QStringLiteral("附件%1").arg(argument / 6 % 3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    if (size > 64)
        return 0;  // long sequences add time, not cases
    QTemporaryDir dir(fuzz::scratchFolder() + QStringLiteral("/sequence-XXXXXX"));
    testing::StoreSequence s(dir.path());
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const int action = data[i] % 18;
        const int argument = data[i + 1];
        const int material = argument & 1 ? testing::StoreSequence::Fixed : testing::StoreSequence::Other;
        const int rows = s.rows(material);
        const int row = rows > 0 ? (argument >> 1) % rows : 0;
        switch (action) {
        case 0: s.link(material, row, QString::fromLatin1(kExtensions[(argument >> 4) % 5])); break;
        case 1: s.clear(material, row); break;
        case 2: s.remove(s.rows(testing::StoreSequence::Other) > 0 ? (argument >> 1) % s.rows(testing::StoreSequence::Other) : 0); break;
        case 3: s.add(); break;
        case 4: s.rename(s.rows(testing::StoreSequence::Other) > 0 ? argument % s.rows(testing::StoreSequence::Other) : 0,
                         titleFor(argument >> 2)); break;
        case 5: s.vanish(material, row, true); break;
        case 6: s.vanish(material, row, false); break;
        case 7: s.store(); break;
        case 8: s.store(qint64(argument) * 64); break;
        case 9: s.store(std::nullopt, argument % 48 + 1); break;
        case 10: s.reopen(false); break;
        case 11: s.reopen(true); break;
        case 12: s.removeCopy(); break;
        case 13:
            core::refuseHardLinks(argument & 1);
            core::refuseFolderExchange(argument & 2);
            s.storeKilledAnywhere();
            core::refuseHardLinks(false);
            core::refuseFolderExchange(false);
            break;
        case 14: s.userFile(argument % 4, argument / 4 % 5); break;
        case 15: s.clearAll(); break;
        case 16: s.endRun(argument & 1); break;
        case 17: s.editStored(material, row, (argument >> 4) % 3); break;
        }
        fuzz::require(s.fault.isEmpty(), QStringLiteral("step %1: ").arg(i / 2 + 1) + s.fault);
    }
    return 0;
}
