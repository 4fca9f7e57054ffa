#pragma once

#include <QtGlobal>

// Advice to the system about the pages of a large buffer of text.
namespace PageAdvice {

// A large buffer that is about to be filled costs the system a fault for
// every small page it touches first, which for a file of tens of megabytes
// takes longer than reading it. Asked before the buffer is touched, the
// system can back it with huge pages instead, where it has them free; where
// it has not, nothing changes. Below HugePagesWorthwhile they gain nothing.
constexpr qsizetype HugePagesWorthwhile = qsizetype(8) << 20;
void preferHugePages(void *data, qsizetype size);

// A large text that is read once from front to back, as a load reads it into
// the document, need not keep what the reading has passed: those pages go
// back to the system while the rest is still read, so that the text and the
// document's copy of it never take their whole size at once. The whole pages
// inside [data, data + size) go; reading them again gives zeros, so this is
// only for memory that its owner alone holds and never reads again. Below
// ReleaseWorthwhile, giving pages back costs more calls than it saves.
constexpr qsizetype ReleaseWorthwhile = qsizetype(4) << 20;
void release(const void *data, qsizetype size);

} // namespace PageAdvice
