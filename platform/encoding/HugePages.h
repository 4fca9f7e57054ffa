#pragma once

#include <QtGlobal>

// A large buffer that is about to be filled costs the system a fault for
// every small page it touches first, which for a file of tens of megabytes
// takes longer than reading it. Asked before the buffer is touched, the
// system can back it with huge pages instead, where it has them free; where
// it has not, nothing changes.
namespace HugePages {

// Below this, huge pages would gain nothing.
constexpr qsizetype Worthwhile = qsizetype(8) << 20;

void prefer(void *data, qsizetype size);

} // namespace HugePages
