#pragma once

#include <QByteArrayView>
#include <QList>

// Where the characters of a UTF-8 file's text lie in its bytes, for the text
// as it was loaded: valid UTF-8, with each line break, "\r\n" included, one
// '\n' of the text. The first question reads all the bytes once, to mark
// where the text stands every so often; each one after reads only from the
// mark before it.
class Utf8Positions
{
public:
    // crlf tells whether the text's '\n' stands for "\r\n" in the bytes.
    explicit Utf8Positions(bool crlf = false)
        : m_crlf(crlf)
    {
    }

    // The offset in bytes, which come after any byte order mark and are the
    // same at every call, at which the character with this index in the text
    // begins (where they end, for the text's end); -1 beyond the end, or
    // between the two halves of a surrogate pair.
    qsizetype offset(QByteArrayView bytes, qsizetype index);

private:
    struct Mark
    {
        qsizetype offset; // where a character begins
        qsizetype index;  // its index in the text
    };
    Mark startOf(QByteArrayView bytes, qsizetype offset, qsizetype index) const;
    void markAll(QByteArrayView bytes);

    bool m_crlf;
    QList<Mark> m_marks;
};
