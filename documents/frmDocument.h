#pragma once

#include <QWidget>

class RichTextBox;

// One document: a child window of the main window holding the edit control.
// Its caption is the document's only tie to a file.
class frmDocument : public QWidget
{
    Q_OBJECT

public:
    explicit frmDocument(QWidget *parent = nullptr);

    RichTextBox *rtfText = nullptr;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // The design size of the client area, which the multiple-document area
    // gives a new window.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutEditor();
};
