/*
 * Finds the charset an HTML head declares: its first bytes are read as Latin-1 and comments are
 * blanked, then each meta tag's attributes are read in turn, from a charset attribute or an
 * http-equiv content-type's content, until one gives a non-empty label.
 */
#include "platform/encoding/CharsetDeclaration.h"

#include <QRegularExpression>
#include <QString>

namespace {

const QRegularExpression::PatternOptions Caseless = QRegularExpression::CaseInsensitiveOption;

// Comments can hold markup that does not count.
QString withoutComments(QString head)
{
    // An unclosed comment hides everything to the end of the head; the space keeps the text on
    // either side apart.
    static const QRegularExpression comment(QStringLiteral("<!--.*?(-->|$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return head.replace(comment, QStringLiteral(" "));
}

QString firstCaptured(const QRegularExpressionMatch &match, int from)
{
    // Only one alternative of a quoted or bare value takes part in a match: for charset='x', group
    // 1 is unset and group 2 gives x.
    for (int i = from; i <= match.lastCapturedIndex(); ++i) {
        if (match.capturedStart(i) >= 0)
            return match.captured(i);
    }
    return QString();
}

// The charset inside http-equiv content such as "text/html; charset=utf-8".
QString charsetInContent(const QString &content)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s;\"']+))"),
                                            Caseless);
    const QRegularExpressionMatch match = charset.match(content);
    return match.hasMatch() ? firstCaptured(match, 1) : QString();
}

QString charsetOfMeta(const QString &attributes)
{
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s/>=]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']*)))?"));
    QString httpEquiv;
    QString content;
    for (const QRegularExpressionMatch &match : attribute.globalMatch(attributes)) {
        const QString name = match.captured(1).toLower();
        const QString value = firstCaptured(match, 2);
        // A charset attribute decides at once; of http-equiv and content, only the first of each
        // counts.
        if (name == QLatin1String("charset"))
            return value;
        if (name == QLatin1String("http-equiv") && httpEquiv.isNull())
            httpEquiv = value;
        else if (name == QLatin1String("content") && content.isNull())
            content = value;
    }
    if (httpEquiv.trimmed().compare(QLatin1String("content-type"), Qt::CaseInsensitive) == 0)
        return charsetInContent(content);
    return QString();
}

} // namespace

namespace CharsetDeclaration {

QByteArray find(QByteArrayView bytes)
{
    // Latin-1 gives one character per byte, so ASCII markup reads the same whatever the real
    // encoding is.
    const QString head = withoutComments(QString::fromLatin1(bytes.first(qMin(bytes.size(), ScanLength))));
    // Quoted values may hold '>', and the lookahead keeps tags such as <metadata> out.
    static const QRegularExpression meta(QStringLiteral("<meta(?=[\\s/])((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"), Caseless);
    for (const QRegularExpressionMatch &match : meta.globalMatch(head)) {
        const QString label = charsetOfMeta(match.captured(1)).trimmed();
        if (!label.isEmpty())
            return label.toLatin1();
    }
    return QByteArray();
}

} // namespace CharsetDeclaration
