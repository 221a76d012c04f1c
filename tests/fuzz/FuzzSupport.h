#pragma once
// What the fuzz harnesses share: the Qt application object, a scratch folder, a check that ends the
// run with a message (so libFuzzer keeps the input), and the area work a form does with a grid.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class AreaGrid;
struct AppState;
namespace core {
class Prompter;
}

namespace fuzz {

// Creates the application object once (the SQL driver and the codecs want one).
void ensureApplication();

// A folder of this process for the files a harness writes; emptied at exit.
QString scratchFolder();
// Writes bytes to a file of the scratch folder and returns its path.
QString writeScratchFile(const QString& name, const QByteArray& bytes);

// Ends the run (abort) with `what` when `condition` is false.
void require(bool condition, const char* what);
void require(bool condition, const QString& what);

// What a form does with its grid after the user changed it: the outline with the extreme boxes'
// texts, the validation before the block calculation, and the calculation (区块计算).
void exerciseArea(AreaGrid& grid, AppState& state, core::Prompter& prompter);

// The input as a byte array without copying.
inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
