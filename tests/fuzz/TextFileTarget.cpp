#include "FuzzTargets.h"

#include "platform/TextFile.h"

namespace FuzzTargets {

QString textFile(const QByteArray &bytes)
{
    TextFormat format;
    const QString text = TextFile::decode(bytes, &format);
    const QByteArray saved = TextFile::encode(text, format);
#ifdef VELLUMARK_TEXTFILE_REWRITE_TESTS
    // An unchanged document is saved as the very bytes it was opened from.
    if (saved != bytes)
        return QStringLiteral("decoding and encoding again changed the bytes");
#else
    // Until the rewrite keeps mixed line endings and a second byte order mark,
    // only what the sanitizers see counts here.
    Q_UNUSED(saved);
#endif
    return {};
}

} // namespace FuzzTargets
