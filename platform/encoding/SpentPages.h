#pragma once

#include <QtGlobal>

// A large text that is read once from front to back, as a load reads it into
// the document, need not keep what the reading has passed: those pages go
// back to the system while the rest is still read, so that the text and the
// document's copy of it never take their whole size at once.
namespace SpentPages {

// Below this, giving pages back would cost more calls than it saves.
constexpr qsizetype Worthwhile = qsizetype(4) << 20;

// The whole pages inside [data, data + size) go back to the system; reading
// them again gives zeros. Only for memory that its owner alone holds and
// never reads again.
void release(const void *data, qsizetype size);

} // namespace SpentPages
