// A submission text file as the program opens it, then outlined, calculated, checked and saved.
#include "FuzzSupport.h"
#include "SubmissionRound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::runSubmissionRound(fuzz::bytesOf(data, size), QStringLiteral("txt"));
    return 0;
}
