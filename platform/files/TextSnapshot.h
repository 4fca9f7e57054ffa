#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

// A document's text at one moment, held so that another thread can read it
// while the document goes on changing: pieces of text of its own, and
// stretches of the loaded file's UTF-8 bytes, which it shares with the
// document rather than copies.
class TextSnapshot
{
public:
    TextSnapshot() = default;
    explicit TextSnapshot(const QString &text);

    // The file's bytes that stretches are taken from; crlf tells that each
    // line break in them is "\r\n".
    void setBytes(const QByteArray &bytes, bool crlf);
    void addText(QStringView text);
    // A piece of text of its own, kept as it is.
    void addPiece(const QString &text);
    // The bytes from one offset to another, which start and end between
    // characters.
    void addBytes(qsizetype from, qsizetype to);

    // The whole text in UTF-8, lines separated by '\n', handed to put a run at
    // a time; false as soon as put refuses one. Safe on any thread.
    bool toUtf8(const std::function<bool(QByteArrayView)> &put) const;

private:
    struct Part
    {
        QString text;
        qsizetype from = -1; // a stretch of the bytes, when not -1
        qsizetype to = -1;
    };

    QList<Part> m_parts;
    QByteArray m_bytes;
    bool m_crlf = false;
};
