#include "platform/files/TextSnapshot.h"

#include <QStringEncoder>

#include <cstring>

namespace {

// A run of this many characters or bytes goes out at once, so that no copy
// of the whole text is ever made.
constexpr qsizetype RunLength = qsizetype(1) << 20;

} // namespace

TextSnapshot::TextSnapshot(const QString &text)
{
    m_parts.append({text, -1, -1});
}

void TextSnapshot::setBytes(const QByteArray &bytes, bool crlf)
{
    m_bytes = bytes;
    m_crlf = crlf;
}

void TextSnapshot::addText(QStringView text)
{
    if (text.isEmpty())
        return;
    // Pieces that follow each other make one part: many are a single break.
    if (!m_parts.isEmpty() && m_parts.last().from < 0)
        m_parts.last().text.append(text);
    else
        m_parts.append({text.toString(), -1, -1});
}

void TextSnapshot::addPiece(const QString &text)
{
    if (!text.isEmpty())
        m_parts.append({text, -1, -1});
}

void TextSnapshot::addBytes(qsizetype from, qsizetype to)
{
    if (to > from)
        m_parts.append({QString(), from, to});
}

bool TextSnapshot::toUtf8(const std::function<bool(QByteArrayView)> &put) const
{
    QStringEncoder utf8(QStringEncoder::Utf8);
    QByteArray buffer;
    for (const Part &part : m_parts) {
        if (part.from >= 0) {
            const QByteArrayView stretch = QByteArrayView(m_bytes).sliced(part.from, part.to - part.from);
            if (!m_crlf) {
                if (!put(stretch))
                    return false;
                continue;
            }
            // Every '\r' there is the first half of a line break.
            buffer.resize(qMin(RunLength, stretch.size()));
            for (qsizetype at = 0; at < stretch.size();) {
                const QByteArrayView run = stretch.sliced(at, qMin(RunLength, stretch.size() - at));
                char *out = buffer.data();
                for (const char c : run) {
                    *out = c;
                    out += c != '\r';
                }
                if (!put(QByteArrayView(buffer.constData(), out - buffer.constData())))
                    return false;
                at += run.size();
            }
            continue;
        }
        const QStringView text(part.text);
        buffer.resize(utf8.requiredSpace(RunLength + 1));
        for (qsizetype at = 0; at < text.size();) {
            qsizetype length = qMin(RunLength, text.size() - at);
            // A surrogate pair stays in one run.
            if (at + length < text.size() && text.at(at + length - 1).isHighSurrogate())
                ++length;
            const char *end = utf8.appendToBuffer(buffer.data(), text.sliced(at, length));
            if (!put(QByteArrayView(buffer.constData(), end - buffer.constData())))
                return false;
            at += length;
        }
    }
    return true;
}
