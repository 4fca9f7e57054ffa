#include "FuzzTargets.h"

#include "documents/RecoveryJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

namespace {

constexpr quint64 Token = 0x5eed;

quint32 crc(const char *data, qsizetype size, quint32 start = 0)
{
    return quint32(::crc32(start ? start : ::crc32(0L, nullptr, 0), reinterpret_cast<const Bytef *>(data), uInt(size)));
}

// The input made into a journal whose checksums are all right, so that what
// the records say is reached at all: a sound header, then records whose
// contents are the input's, each the length its first byte says.
QByteArray mended(const QByteArray &bytes)
{
    QByteArray journal("VMJOURN1", 8);
    char number[8];
    qToLittleEndian<quint64>(Token, number);
    journal.append(number, 8);
    char sum[4];
    qToLittleEndian<quint32>(crc(journal.constData(), 16), sum);
    journal.append(sum, 4).append(4, '\0');
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = qMin<qsizetype>(32 + 2 * (quint8(bytes.at(at)) % 16), bytes.size() - at - 1);
        const QByteArray payload = bytes.mid(at + 1, length);
        at += 1 + length;
        char head[8];
        qToLittleEndian<quint32>(quint32(payload.size()), head);
        qToLittleEndian<quint32>(crc(payload.constData(), payload.size(), crc(head, 4)), head + 4);
        journal.append(head, 8).append(payload);
    }
    return journal;
}

} // namespace

namespace FuzzTargets {

QString recoveryJournal(const QByteArray &bytes)
{
    // One folder for every input: making one each time would be most of the
    // work.
    static const QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString path = dir.filePath(QStringLiteral("document-1.journal"));
    for (const QByteArray &journal : {bytes, mended(bytes)}) {
        // A new file each time: one cut back to nothing and written again
        // goes to the disk at once.
        QFile::remove(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(journal) != journal.size())
            return QStringLiteral("the journal could not be written");
        file.close();
        QString text = QStringLiteral("<p>base</p>\nsecond line");
        const RecoveryJournal::Replay replay = RecoveryJournal::replay(path, Token, 0, &text);
        using Ending = RecoveryJournal::Replay::Ending;
        if (replay.sound > journal.size())
            return QStringLiteral("the sound part reaches past the end");
        if (replay.ending == Ending::Clean && replay.sound != journal.size())
            return QStringLiteral("a clean journal ended before its end");
        if (replay.ending != Ending::None && replay.last != quint64(replay.applied))
            return QStringLiteral("the edits applied are not numbered one after another");
    }
    return {};
}

} // namespace FuzzTargets
