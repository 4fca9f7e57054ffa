#pragma once

#include "platform/TextFile.h"

#include <QPlainTextEdit>

// The document's edit control. It offers the operations the document commands
// rely on, with lengths in twips; a refused request reports false and changes
// nothing.
class RichTextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit RichTextBox(QWidget *parent = nullptr);

    bool Move(int left, int top, int width, int height);
    int Width() const;

    int RightMargin() const { return m_rightMargin; }
    bool setRightMargin(int twips);

    // The selection as RTF, and replacing it by the text that RTF describes;
    // a string that is not RTF is inserted as it stands.
    QString SelRTF() const;
    void setSelRTF(const QString &markup);

    // The selected text, lines separated by '\n'. Setting it replaces the
    // selection, or inserts at the caret, as one step of the undo history.
    QString SelText() const;
    void setSelText(const QString &text);

    int SelLength() const;

    FileResult LoadFile(const QString &path);
    FileResult SaveFile(const QString &path);

    const TextFormat &fileFormat() const { return m_format; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyRightMargin();

    int m_rightMargin = 0;
    TextFormat m_format;
};
