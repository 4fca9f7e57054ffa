#pragma once

#include "platform/TextFile.h"

#include <QPlainTextEdit>

class QPrinter;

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

public:
    int SelLength() const;
    // Prints the selection, or the whole text when nothing is selected, in the
    // control's font; false when nothing could be printed.
    bool SelPrint(QPrinter *printer);
};
