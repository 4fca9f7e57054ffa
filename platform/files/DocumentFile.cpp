/*
 * Keeps the format a document file's load found and, while they are still needed, its bytes, and
 * picks for each save the cheapest way to the right bytes. load decides whether the bytes are kept
 * for rewriting an unchanged text, kept behind a digest of the text, or kept so that saves and
 * snapshots can copy stretches of the loaded text from them through m_positions. A save tries
 * these in turn: write the kept bytes, copy kept stretches among newly encoded pieces, encode the
 * pieces straight to the file, and encode one whole string. textChanged, textReplaced and
 * setFormat tell it which of these still hold.
 */
#include "platform/files/DocumentFile.h"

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
    // The UTF-16 units as they lie in memory, two bytes each, with no conversion, so that a digest
    // of them tells two texts apart cheaply.
    return QByteArrayView(reinterpret_cast<const char *>(text.data()), text.size() * qsizetype(sizeof(QChar)));
}

QByteArray digest(const TextCodec::Pieces &text)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    text([&hash](QStringView piece) { hash.addData(rawBytes(piece)); });
    return hash.result();
}

TextCodec::Pieces whole(const QString &text)
{
    // Holds text by reference, so the result must be used before text goes.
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
    // Changed to what the control will give back, so that the digest taken below compares like
    // with like at save.
    if (decoded.blockBreaks)
        keepAsControlDoes(&decoded.text);
    if (lineSeparators)
        *lineSeparators = decoded.lineSeparators;
    // A digest is needed only when the text cannot make the bytes again: mixed line endings, or
    // characters the control turns into '\n'.
    if (decoded.exact && !decoded.blockBreaks)
        m_textDigest.clear();
    else
        m_textDigest = digest(whole(decoded.text));
    m_bytes = std::move(bytes);
    m_unchanged = true;
    m_format = decoded.format;
    // Stretches can be found only in UTF-8 whose text gives back its bytes exactly, as
    // Utf8Positions assumes.
    m_keeping = m_format.encoding == "UTF-8" && m_textDigest.isEmpty();
    m_positions = Utf8Positions(m_format.lineEnding == QLatin1String("\r\n"));
    *text = std::move(decoded.text);
    return result;
}

FileResult DocumentFile::save(const QString &path, const QString &text)
{
    return save(path, whole(text), text.size());
}

FileResult DocumentFile::save(const QString &path, const TextCodec::Pieces &text, qsizetype sizeHint)
{
    return save(
        path,
        [&text](const std::function<void(QStringView)> &take, const std::function<void(qsizetype, qsizetype)> &) {
            // A Pieces text has no stretches, so keep is never called.
            text(take);
        },
        sizeHint);
}

FileResult DocumentFile::save(const QString &path, const Parts &parts, qsizetype sizeHint)
{
    // An empty keep makes parts hand every stretch over as pieces too, for the digest and the
    // encoders below.
    const TextCodec::Pieces text = [&parts](const std::function<void(QStringView)> &take) { parts(take, {}); };
    // The digest covers a text that was edited and then put back as it was.
    if (m_unchanged || (!m_textDigest.isEmpty() && digest(text) == m_textDigest))
        return TextFile::write(path, m_bytes);

    if (m_keeping) {
        bool fits = true;
        bool held = true;
        const FileResult result = TextFile::write(path, [&](const TextFile::Put &put) {
            bool written = true;
            const bool done = TextCodec::encode(keptParts(parts, &fits), m_format, [&](QByteArrayView run) {
                written = put(run);
                return written;
            });
            // The result stands when the kept write worked or put refused a run; a lone surrogate
            // or a stretch that cannot be found falls through to the next way.
            held = (done && fits) || !written;
            return done && fits;
        });
        // A stretch that the loaded text does not have would be a fault
        // here; the text is then saved as if none had been kept.
        if (!fits)
            m_keeping = false;
        if (held) {
            // The bytes stay, as later saves still take stretches from them.
            if (result.ok)
                m_unchanged = false;
            return result;
        }
    }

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
            held = done || !written;
            return done;
        });
        if (held) {
            if (result.ok) {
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
        // A single-byte format that cannot hold the text gives UTF-8 with a byte order mark, and
        // later saves keep that.
        m_format = encoded.format;
        m_keeping = false;
        m_bytes = std::move(encoded.bytes);
        m_textDigest.clear();
        // The bytes are just what this text saves as, so saving again before an edit only writes
        // them.
        m_unchanged = true;
    }
    return result;
}

void DocumentFile::textChanged()
{
    m_unchanged = false;
    // The bytes are dropped unless a digest or kept stretches still need them.
    if (m_textDigest.isEmpty() && !m_keeping)
        m_bytes = QByteArray();
}

bool DocumentFile::snapshot(const Parts &parts, TextSnapshot *snapshot)
{
    if (!m_keeping)
        return false;
    // Utf8Positions counts from the text's first byte, so with a byte order mark, index 0 of the
    // text is byte 3 of m_bytes.
    const qsizetype mark = qMin(m_format.byteOrderMark ? qsizetype(3) : 0, m_bytes.size());
    const QByteArrayView body = QByteArrayView(m_bytes).sliced(mark);
    snapshot->setBytes(m_bytes, m_format.lineEnding == QLatin1String("\r\n"));
    bool fits = true;
    parts([snapshot](QStringView piece) { snapshot->addText(piece); },
          [&](qsizetype from, qsizetype to) {
              // For "a\r\nb" loaded as "a\nb", the stretch from 0 to 3 is body bytes 0 to 4. A
              // reversed or unfound stretch clears fits, and no bytes are added after it.
              const qsizetype begin = from <= to ? m_positions.offset(body, from) : -1;
              const qsizetype end = begin >= 0 ? m_positions.offset(body, to) : -1;
              if (end < 0)
                  fits = false;
              else if (fits)
                  snapshot->addBytes(mark + begin, mark + end);
          });
    return fits;
}

void DocumentFile::setFormat(const TextFormat &format)
{
    m_format = format;
    // Nothing of the old bytes fits the new format, so every save after this encodes the text.
    m_bytes = QByteArray();
    m_textDigest.clear();
    m_unchanged = false;
    m_keeping = false;
}

void DocumentFile::textReplaced()
{
    // Indices of the loaded text mean nothing in a replaced one.
    m_keeping = false;
    textChanged();
}

// The stretches of the loaded text as the bytes that hold them; fits turns
// false for a stretch that the text does not have.
TextCodec::Parts DocumentFile::keptParts(const Parts &parts, bool *fits)
{
    return [this, &parts, fits](const std::function<void(QStringView)> &take,
                                const std::function<void(QByteArrayView)> &ready) {
        // Worked out when the parts run, from m_bytes and m_format as they are then.
        const qsizetype mark = qMin(m_format.byteOrderMark ? qsizetype(3) : 0, m_bytes.size());
        const QByteArrayView body = QByteArrayView(m_bytes).sliced(mark);
        // Each stretch goes to ready as the body's bytes for it, in its place among the pieces;
        // the first offset() call marks the bytes.
        parts(take, [&](qsizetype from, qsizetype to) {
            const qsizetype begin = from <= to ? m_positions.offset(body, from) : -1;
            const qsizetype end = begin >= 0 ? m_positions.offset(body, to) : -1;
            if (end < 0)
                *fits = false;
            else if (*fits)
                ready(body.sliced(begin, end - begin));
        });
    };
}
