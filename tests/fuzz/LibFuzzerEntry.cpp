#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

// Built once per target with FUZZ_TARGET set to its function; a broken
// property aborts, which libFuzzer reports and keeps as a crashing input.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString failure = FuzzTargets::FUZZ_TARGET(bytes);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}
