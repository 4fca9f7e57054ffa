/*
 * Reads a file and decodes it, keeping its bytes plus a SHA-256 of the text whenever the text
 * alone would not encode back to them. A save writes those bytes again if the text is unchanged or
 * hashes the same. Otherwise it encodes, streaming pieces straight to the file when the format
 * allows, or else building one string. textChanged must be called on each edit, or a save could
 * write stale bytes.
 */
#include "platform/DocumentFile.h"

#include <QCryptographicHash>

namespace {

// Besides '\n' and '\r', the edit control starts a new line at these; they
// come back from it as '\n'.
bool breaksLine(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// The text as the control will give it back.
void keepAsControlDoes(QString *text)
{
    for (QChar &c : *text) {
        if (breaksLine(c))
            c = QLatin1Char('\n');
    }
}

QByteArrayView rawBytes(QStringView text)
{
    // Two bytes per code unit, so two texts hash alike only if every code unit matches.
    return QByteArrayView(reinterpret_cast<const char *>(text.data()), text.size() * qsizetype(sizeof(QChar)));
}

QByteArray digest(const TextCodec::Pieces &text)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash runs over the pieces one after another, so how the text is cut into pieces never
    // changes the digest.
    text([&hash](QStringView piece) { hash.addData(rawBytes(piece)); });
    return hash.result();
}

TextCodec::Pieces whole(const QString &text)
{
    // Holds text by reference: the result must not outlive the string.
    return [&text](const std::function<void(QStringView)> &take) { take(text); };
}

} // namespace

FileResult DocumentFile::load(const QString &path, QString *text, bool *lineSeparators)
{
    QByteArray bytes;
    const FileResult result = TextFile::read(path, &bytes);
    if (!result.ok)
        return result;
    DecodedText decoded = TextCodec::decode(bytes);
    // The digest must match the text as the control will later hand it back, not as decoded.
    if (decoded.blockBreaks)
        keepAsControlDoes(&decoded.text);
    if (lineSeparators)
        *lineSeparators = decoded.lineSeparators;
    // When the text encodes back to the same bytes, no digest is needed; the bytes then serve only
    // while m_unchanged holds.
    if (decoded.exact && !decoded.blockBreaks)
        m_textDigest.clear();
    else
        m_textDigest = digest(whole(decoded.text));
    m_bytes = std::move(bytes);
    m_unchanged = true;
    m_format = decoded.format;
    *text = std::move(decoded.text);
    return result;
}

FileResult DocumentFile::save(const QString &path, const QString &text)
{
    return save(path, whole(text), text.size());
}

FileResult DocumentFile::save(const QString &path, const TextCodec::Pieces &text, qsizetype sizeHint)
{
    // An edit that was undone hashes the same as the load and still saves byte for byte.
    if (m_unchanged || (!m_textDigest.isEmpty() && digest(text) == m_textDigest))
        return TextFile::write(path, m_bytes);

    // Straight from the pieces to the file, as long as the format holds the
    // text; the bytes are not kept, which would cost as much again.
    if (TextCodec::encodesInPieces(m_format)) {
        bool held = true;
        const FileResult result = TextFile::write(path, [&](const TextFile::Put &put) {
            bool written = true;
            const bool done = TextCodec::encode(text, m_format, [&](QByteArrayView run) {
                written = put(run);
                return written;
            });
            // held is false only when encoding gave up while every write succeeded; that case
            // falls through to the whole-string path, while a failed write returns its result.
            held = done || !written;
            return done;
        });
        if (held) {
            if (result.ok) {
                // Nothing is kept after a streamed save, so the next save encodes again.
                m_bytes = QByteArray();
                m_textDigest.clear();
                m_unchanged = false;
            }
            return result;
        }
    }

    QString whole;
    whole.reserve(sizeHint);
    text([&whole](QStringView piece) { whole.append(piece); });
    EncodedText encoded = TextCodec::encode(whole, m_format);
    const FileResult result = TextFile::write(path, encoded.bytes);
    if (result.ok) {
        // Encoding may settle on another format, which later saves then use.
        m_format = encoded.format;
        m_bytes = std::move(encoded.bytes);
        m_textDigest.clear();
        m_unchanged = true;
    }
    return result;
}

void DocumentFile::textChanged()
{
    m_unchanged = false;
    // With a digest, the bytes stay, since an edit may later be undone back to the loaded text.
    if (m_textDigest.isEmpty())
        m_bytes = QByteArray();
}
