#include "platform/DocumentFile.h"

#include "platform/TextCodec.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

// Besides '\n' and '\r', the edit control starts a new line at these; they
// come back from it as '\n'.
bool breaksLine(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// The text as the control will give it back, or a null string when that is
// the text itself.
QString asControlKeepsIt(const QString &text)
{
    const auto found = std::find_if(text.cbegin(), text.cend(), breaksLine);
    if (found == text.cend())
        return QString();
    QString kept = text;
    for (QChar &c : kept) {
        if (breaksLine(c))
            c = QLatin1Char('\n');
    }
    return kept;
}

QByteArray digest(const QString &text)
{
    const QByteArrayView raw(reinterpret_cast<const char *>(text.constData()),
                             text.size() * qsizetype(sizeof(QChar)));
    return QCryptographicHash::hash(raw, QCryptographicHash::Sha256);
}

} // namespace

FileResult DocumentFile::load(const QString &path, QString *text)
{
    QByteArray bytes;
    const FileResult result = TextFile::read(path, &bytes);
    if (!result.ok)
        return result;
    DecodedText decoded = TextCodec::decode(bytes);
    const QString kept = asControlKeepsIt(decoded.text);
    if (decoded.exact && kept.isNull()) {
        m_bytes.clear();
        m_textDigest.clear();
    } else {
        m_bytes = bytes;
        m_textDigest = digest(kept.isNull() ? decoded.text : kept);
    }
    m_format = decoded.format;
    *text = std::move(decoded.text);
    return result;
}

FileResult DocumentFile::save(const QString &path, const QString &text)
{
    if (!m_textDigest.isEmpty() && digest(text) == m_textDigest)
        return TextFile::write(path, m_bytes);
    const EncodedText encoded = TextCodec::encode(text, m_format);
    const FileResult result = TextFile::write(path, encoded.bytes);
    if (result.ok) {
        m_format = encoded.format;
        m_bytes.clear();
        m_textDigest.clear();
    }
    return result;
}
