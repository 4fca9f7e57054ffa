#pragma once

#include <QByteArray>
#include <QString>

// What each fuzz target does with one input. The libFuzzer programs and the
// regression replay in the ordinary test suite call the very same functions.
// Each returns "" when the input was handled as it must be, or else what went
// wrong; a memory error or undefined behaviour is left to the sanitizers.
namespace FuzzTargets {

// The RTF reader on any markup; and any text through the writer and back.
QString rtfReader(const QByteArray &bytes);
// A registry export file of any content.
QString registryHive(const QByteArray &bytes);
// Any file's bytes decoded as a document and encoded again.
QString textCodec(const QByteArray &bytes);
// Any bytes as the recovery journal of an entry, replayed on its text.
QString recoveryJournal(const QByteArray &bytes);

} // namespace FuzzTargets
