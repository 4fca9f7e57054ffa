/*
 * Declares the main window, which acts as the DocumentParent for the document commands: they reach
 * the area, the active child, the dialog host and new-document notices through the overrides here.
 * The menus, toolbar and status bar live in plain member pointers set in the constructor.
 * Form_Load is called separately after construction, and Form_Unload runs only from closeEvent.
 */
#pragma once

#include "documents/DocumentParent.h"

#include <QKeySequence>
#include <QMainWindow>

class CommonDialog;
class ImageList;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class StatusBar;
class ToolBar;
class UnsavedChanges;
class frmDocument;

// The multiple-document parent window: it owns the document and browser windows
// and remembers its placement between runs.
class frmMain : public QMainWindow, public DocumentParent
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);

    void Form_Load();

    frmDocument *NewDocumentWindow() override;

    // Number of the newest document, 0 until the first is made; public, so any caller can read or
    // change where the next number starts.
    int DocumentSerial = 0;

    QWidget *parentWindow() override { return this; }
    QMdiArea *mdiArea() const override { return m_mdiArea; }
    // Null when no child window is current.
    QWidget *activeChild() const override;

    // The bars are shown and hidden by the View menu alone.
    QMenu *createPopupMenu() override { return nullptr; }
    CommonDialog *dlgCommonDialog() const override { return m_dlgCommonDialog; }
    // Lets code that knows only DocumentParent hear of each new document.
    QMetaObject::Connection onDocumentCreated(QObject *receiver, std::function<void(frmDocument *)> callback) override;

signals:
    // A new document window, before it is shown.
    void documentCreated(frmDocument *document);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void fileOpen();
    void fileSave();
    void fileSaveAs();
    void filePageSetup();
    void filePrint();
    void fileExit();
    void editUndo();
    void editCut();
    void editCopy();
    void editPaste();
    void viewToolbar();
    void viewStatusBar();
    void viewWebBrowser();
    void windowCascade();
    void windowTileHorizontal();
    void windowTileVertical();
    void windowArrangeIcons();
    void helpAbout();

    void tbToolBar_ButtonClick(QAction *button);
    void listWindows();

private:
    void Form_Unload();

    void createMenus();
    void createToolBar();
    void createStatusBar();
    QMenu *addMenu(const char *name, const QString &caption);
    QAction *addCommand(QWidget *menu, const char *name, const QString &caption, const QKeySequence &shortcut = {});

    // Created in the constructor and set as the central widget.
    QMdiArea *m_mdiArea = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuFileNew = nullptr;
    QAction *mnuFileOpen = nullptr;
    QAction *mnuFileSave = nullptr;
    QAction *mnuFileSaveAs = nullptr;
    QAction *mnuFilePageSetup = nullptr;
    QAction *mnuFilePrint = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditUndo = nullptr;
    QAction *mnuEditCut = nullptr;
    QAction *mnuEditCopy = nullptr;
    QAction *mnuEditPaste = nullptr;
    QMenu *mnuView = nullptr;
    QAction *mnuViewToolbar = nullptr;
    QAction *mnuViewStatusBar = nullptr;
    QAction *mnuViewWebBrowser = nullptr;
    QMenu *mnuWindow = nullptr;
    QAction *mnuWindowNewWindow = nullptr;
    QAction *mnuWindowCascade = nullptr;
    QAction *mnuWindowTileHorizontal = nullptr;
    QAction *mnuWindowTileVertical = nullptr;
    QAction *mnuWindowArrangeIcons = nullptr;
    // Actions at the end of the Window menu, one per child window, rebuilt by listWindows every
    // time the menu opens.
    QList<QAction *> m_windowList;
    // Help and About are actions placed straight on the menu bar, not menus.
    QAction *mnuHelp = nullptr;
    QAction *mnuHelpAbout = nullptr;

    ImageList *imlToolbarIcons = nullptr;
    ToolBar *tbToolBar = nullptr;
    StatusBar *sbStatusBar = nullptr;
    CommonDialog *m_dlgCommonDialog = nullptr;
    UnsavedChanges *m_unsavedChanges = nullptr;
};
