#include "platform/LineEndings.h"

namespace LineEndings {

Split toNewlines(QString text)
{
    qsizetype lf = 0, crlf = 0, cr = 0;
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == u'\n')
            ++lf;
        else if (data[i] == u'\r') {
            if (i + 1 < size && data[i + 1] == u'\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        }
    }

    Split split;
    split.mixed = (lf > 0) + (crlf > 0) + (cr > 0) > 1;
    // Ties favour '\n', then "\r\n"; a file without breaks gets '\n'.
    if (crlf > lf && crlf >= cr)
        split.style = QStringLiteral("\r\n");
    else if (cr > lf && cr > crlf)
        split.style = QStringLiteral("\r");
    else
        split.style = QStringLiteral("\n");

    // Most files break lines with '\n' alone and need no second copy.
    if (crlf + cr == 0) {
        split.text = std::move(text);
        return split;
    }
    split.text.reserve(size - crlf);
    qsizetype from = 0;
    while (from < size) {
        qsizetype at = QStringView(text).indexOf(u'\r', from);
        if (at < 0)
            at = size;
        split.text.append(data + from, at - from);
        if (at == size)
            break;
        split.text.append(u'\n');
        from = at + 1;
        if (from < size && data[from] == u'\n')
            ++from;
    }
    return split;
}

// QString::replace() moves the tail of the text for each break; one pass
// that copies the runs between breaks keeps a large file's save linear.
QString fromNewlines(QString text, const QString &style)
{
    if (style == QLatin1String("\n"))
        return text;
    const QStringView view(text);
    QString joined;
    joined.reserve(text.size() + view.count(u'\n') * (style.size() - 1));
    qsizetype from = 0;
    for (qsizetype at = view.indexOf(u'\n'); at >= 0; at = view.indexOf(u'\n', from)) {
        joined.append(view.sliced(from, at - from));
        joined.append(style);
        from = at + 1;
    }
    joined.append(view.sliced(from));
    return joined;
}

} // namespace LineEndings
