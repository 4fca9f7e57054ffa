#pragma once

#include <QString>

// A text's line breaks: the edit control knows only one kind, so a file's own
// style is found at load and put back at save.
namespace LineEndings {

struct Split
{
    QString text;      // every break as '\n'
    QString style;     // "\n", "\r\n" or "\r": the file's most used break
    bool mixed = false; // the file used more than one style
};

Split toNewlines(QString text);
QString fromNewlines(QString text, const QString &style);

} // namespace LineEndings
