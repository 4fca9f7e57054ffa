#include "platform/encoding/LineEndings.h"

namespace LineEndings {

Found find(QStringView text)
{
    Found found;
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    const auto look = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = data[i];
            found.carriageReturn |= c == u'\r';
            found.blockBreak |= c == QChar::ParagraphSeparator || (c & 0xFFFE) == 0xFDD0;
            found.lineSeparator |= c == QChar::LineSeparator;
        }
    };
    // Stretches of a fixed length are tested whole, without a branch per
    // character, which the compiler turns into tests of many at once; only a
    // stretch with a hit is looked at closely.
    constexpr qsizetype Stretch = 64;
    qsizetype from = 0;
    for (; from + Stretch <= size; from += Stretch) {
        char16_t hit = 0;
        for (qsizetype i = 0; i < Stretch; ++i) {
            const char16_t c = data[from + i];
            const char16_t pair = c & 0xFFFE;
            hit |= char16_t(-(c == u'\r')) | char16_t(-(pair == 0x2028)) | char16_t(-(pair == 0xFDD0));
        }
        if (hit)
            look(from, from + Stretch);
    }
    look(from, size);
    return found;
}

Split toNewlines(QString text)
{
    const bool carriageReturn = QStringView(text).indexOf(u'\r') >= 0;
    return toNewlines(std::move(text), carriageReturn);
}

Split toNewlines(QString text, bool carriageReturn)
{
    Split split;
    // Most files break lines with '\n' alone: they need neither a count nor
    // a second copy.
    if (!carriageReturn) {
        split.style = QStringLiteral("\n");
        split.text = std::move(text);
        return split;
    }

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

    split.mixed = (lf > 0) + (crlf > 0) + (cr > 0) > 1;
    // Ties favour '\n', then "\r\n"; a file without breaks gets '\n'.
    if (crlf > lf && crlf >= cr)
        split.style = QStringLiteral("\r\n");
    else if (cr > lf && cr > crlf)
        split.style = QStringLiteral("\r");
    else
        split.style = QStringLiteral("\n");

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
