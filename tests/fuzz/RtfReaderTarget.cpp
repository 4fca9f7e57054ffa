#include "FuzzTargets.h"

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

namespace FuzzTargets {

QString rtfReader(const QByteArray &bytes)
{
    // Pasted markup arrives as text; any bytes make some text.
    const QString markup = QString::fromUtf8(bytes);
    const QString text = RtfReader::read(markup);
    if (text.size() > markup.size())
        return QStringLiteral("the text read is longer than the markup");

    // The same bytes taken as UTF-16 units, lone surrogates and all, are a
    // document's text: what the writer makes of it must read back unchanged.
    const QString document = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                                bytes.size() / 2);
    const RtfFont font{QStringLiteral("Deja{Vu}; Sans\\Mono"), 10.5, true};
    const QString written = RtfWriter::write(document, font);
    if (!RtfReader::isRtf(written))
        return QStringLiteral("the writer made no RTF");
    if (RtfReader::read(written) != document)
        return QStringLiteral("text written as RTF reads back differently");
    return {};
}

} // namespace FuzzTargets
