#pragma once

#include <QMainWindow>

class CommonDialog;
class QMdiArea;
class QMdiSubWindow;
class UnsavedChanges;
class frmDocument;

// The multiple-document parent window: it owns the document and browser windows
// and remembers its placement between runs.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);

    void Form_Load();

    // Creates, numbers and shows a new empty document window; it becomes the
    // active child window. Refused (nullptr) once the numbers are used up.
    frmDocument *NewDocumentWindow();

    int DocumentSerial = 0;

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // The active document or browser window, or nullptr.
    QWidget *activeChild() const;

    CommonDialog *dlgCommonDialog() const { return m_dlgCommonDialog; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();

    QMdiArea *m_mdiArea = nullptr;
    CommonDialog *m_dlgCommonDialog = nullptr;
    UnsavedChanges *m_unsavedChanges = nullptr;
};
