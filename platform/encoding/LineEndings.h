#pragma once

#include <QString>
#include <QStringView>

// A text's line breaks: the edit control knows only one kind, so a file's own
// style is found at load and put back at save.
namespace LineEndings {

struct Split
{
    QString text;       // every break as '\n'
    QString style;      // "\n", "\r\n" or "\r": the file's most used break
    bool mixed = false; // the file used more than one style
};

// Which characters that can end a line a text holds, found in one pass:
// a large text costs as much to read as to search.
struct Found
{
    bool carriageReturn = false;
    // U+2029 and the two frame marks, which the edit control takes as block
    // breaks.
    bool blockBreak = false;
    bool lineSeparator = false; // U+2028
};
Found find(QStringView text);

Split toNewlines(QString text);
// The same, told beforehand whether the text holds any '\r'.
Split toNewlines(QString text, bool carriageReturn);
QString fromNewlines(QString text, const QString &style);

} // namespace LineEndings
