/*
 * Builds the main window around a multiple-document area and routes each menu command, toolbar
 * button and window-list entry to the file, print, undo, clipboard and arrangement helpers. The
 * constructor lays out the area, menus, toolbar and status bar and creates the dialog host and the
 * unsaved-changes watcher. Form_Load must follow it to restore the placement and open the first
 * document. Each new document takes the next serial number, is handed to the watcher and to
 * documentCreated listeners, and only then goes into the area. Closing passes through closeEvent,
 * which asks about edited documents before Form_Unload stores the placement and closes the
 * children.
 */
#include "shell/frmMain.h"

#include "about/frmAbout.h"
#include "documents/ClipboardCommands.h"
#include "documents/FileCommands.h"
#include "documents/PrintCommands.h"
#include "documents/UndoCommand.h"
#include "documents/UnsavedChanges.h"
#include "documents/frmDocument.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Logo.h"
#include "platform/forms/Placement.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/ThemeIcons.h"
#include "platform/forms/ToolBar.h"
#include "platform/hosts/CommonDialog.h"
#include "platform/hosts/MessageHost.h"
#include "shell/BrowserLoader.h"
#include "shell/WindowArranger.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <limits>
#include <utility>

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppInfo::Title());
    setWindowIcon(Logo::icon());
    // An accepted close also deletes the window, so any QPointer to it, such as
    // Module1::MainWindow, reads null afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A child window moved past the area's edge stays within reach.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);

    createMenus();
    createToolBar();
    createStatusBar();
    m_dlgCommonDialog = new CommonDialog(this);
    // The watcher exists only from here on, so NewDocumentWindow may not run before the
    // constructor has finished.
    m_unsavedChanges = new UnsavedChanges(this);
}

void frmMain::Form_Load()
{
    // Called after construction because it reaches the area and the watcher; the placement is
    // restored first, then the first document opens inside the restored frame.
    Placement::restore(this);
    NewDocumentWindow();
}

frmDocument *frmMain::NewDocumentWindow()
{
    // Numbers are never reused; rather than wrap past the largest one the
    // window is refused.
    if (DocumentSerial == std::numeric_limits<int>::max())
        return nullptr;
    // The serial is raised before the caption is built, so the first window is Document 1 and the
    // next Document 2; closing a window never lowers it.
    ++DocumentSerial;
    auto *document = new frmDocument;
    document->setCaption(QStringLiteral("Document %1").arg(DocumentSerial));
    // The watcher sees the document before any listener or the area does.
    m_unsavedChanges->watch(document);
    // Emitted before addSubWindow, so listeners get the document while it has no frame around it
    // and is not yet shown.
    emit documentCreated(document);
    QMdiSubWindow *window = m_mdiArea->addSubWindow(document);
    // Closing the frame deletes it and the document it wraps.
    window->setAttribute(Qt::WA_DeleteOnClose);
    document->show();
    // Activating it makes it the window that activeChild, and so the clipboard commands, act on.
    m_mdiArea->setActiveSubWindow(window);
    return document;
}

QMetaObject::Connection frmMain::onDocumentCreated(QObject *receiver, std::function<void(frmDocument *)> callback)
{
    // The callback runs in the receiver's context and is dropped when the receiver is destroyed;
    // the returned connection lets the caller disconnect it earlier.
    return connect(this, &frmMain::documentCreated, receiver, std::move(callback));
}

QWidget *frmMain::activeChild() const
{
    // currentSubWindow() stays valid while another top-level window (a dialog,
    // the About box) holds the focus.
    QMdiSubWindow *window = m_mdiArea->currentSubWindow();
    // Null when the area holds no child windows; callers such as the clipboard commands get that
    // null as is.
    return window ? window->widget() : nullptr;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Edited documents are asked about first; one that stays open stops the
    // exit before anything is stored.
    if (!m_unsavedChanges->closeDocuments()) {
        // An ignored event keeps the window open and, despite WA_DeleteOnClose, undeleted.
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload()
{
    // The exit goes on either way; the user hears once why the next start
    // will not find the window where it was.
    if (!Placement::store(this))
        MessageHost::current().ask(this, QMessageBox::Warning,
                                   tr("The settings could not be stored in %1: the next start will not remember "
                                      "where the window was.")
                                       .arg(Placement::storeFile()),
                                   QMessageBox::Ok, QMessageBox::Ok);
    // Runs only after the placement has been stored, and closes every child still left in the
    // area.
    m_mdiArea->closeAllSubWindows();
}

QMenu *frmMain::addMenu(const char *name, const QString &caption)
{
    // The object name matches the member's name, so the menu can be looked up by it.
    QMenu *menu = menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// Takes a QWidget rather than a QMenu so that an action can go straight onto the menu bar, as Help
// and About do; an empty shortcut leaves the action without one.
QAction *frmMain::addCommand(QWidget *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

// Builds the File, Edit, View and Window menus in the order they appear, then the two bare entries
// on the bar, and wires each action to its slot here.
void frmMain::createMenus()
{
    mnuFile = addMenu("mnuFile", tr("&File"));
    mnuFileNew = addCommand(mnuFile, "mnuFileNew", tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    // The returned document, or null once the serial is exhausted, is dropped by this connection.
    connect(mnuFileNew, &QAction::triggered, this, &frmMain::NewDocumentWindow);
    mnuFileOpen = addCommand(mnuFile, "mnuFileOpen", tr("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::fileOpen);
    mnuFileSave = addCommand(mnuFile, "mnuFileSave", tr("&Save"));
    connect(mnuFileSave, &QAction::triggered, this, &frmMain::fileSave);
    mnuFileSaveAs = addCommand(mnuFile, "mnuFileSaveAs", tr("Save &As..."));
    connect(mnuFileSaveAs, &QAction::triggered, this, &frmMain::fileSaveAs);
    mnuFilePageSetup = addCommand(mnuFile, "mnuFilePageSetup", tr("Page Set&up..."));
    connect(mnuFilePageSetup, &QAction::triggered, this, &frmMain::filePageSetup);
    mnuFilePrint = addCommand(mnuFile, "mnuFilePrint", tr("&Print..."));
    connect(mnuFilePrint, &QAction::triggered, this, &frmMain::filePrint);
    mnuFileExit = addCommand(mnuFile, "mnuFileExit", tr("E&xit"));
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::fileExit);

    mnuEdit = addMenu("mnuEdit", tr("&Edit"));
    mnuEditUndo = addCommand(mnuEdit, "mnuEditUndo", tr("&Undo"));
    connect(mnuEditUndo, &QAction::triggered, this, &frmMain::editUndo);
    mnuEditCut = addCommand(mnuEdit, "mnuEditCut", tr("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(mnuEditCut, &QAction::triggered, this, &frmMain::editCut);
    mnuEditCopy = addCommand(mnuEdit, "mnuEditCopy", tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(mnuEditCopy, &QAction::triggered, this, &frmMain::editCopy);
    mnuEditPaste = addCommand(mnuEdit, "mnuEditPaste", tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(mnuEditPaste, &QAction::triggered, this, &frmMain::editPaste);

    mnuView = addMenu("mnuView", tr("&View"));
    mnuViewToolbar = addCommand(mnuView, "mnuViewToolbar", tr("&Toolbar"));
    // Both bars start shown, so both check marks start checked to match them.
    mnuViewToolbar->setCheckable(true);
    mnuViewToolbar->setChecked(true);
    connect(mnuViewToolbar, &QAction::triggered, this, &frmMain::viewToolbar);
    mnuViewStatusBar = addCommand(mnuView, "mnuViewStatusBar", tr("Status &Bar"));
    mnuViewStatusBar->setCheckable(true);
    mnuViewStatusBar->setChecked(true);
    connect(mnuViewStatusBar, &QAction::triggered, this, &frmMain::viewStatusBar);
    mnuViewWebBrowser = addCommand(mnuView, "mnuViewWebBrowser", tr("&Web Browser"));
    connect(mnuViewWebBrowser, &QAction::triggered, this, &frmMain::viewWebBrowser);

    mnuWindow = addMenu("mnuWindow", tr("&Window"));
    mnuWindowNewWindow = addCommand(mnuWindow, "mnuWindowNewWindow", tr("&New Window"));
    // Same slot as File New, so both share one serial sequence.
    connect(mnuWindowNewWindow, &QAction::triggered, this, &frmMain::NewDocumentWindow);
    mnuWindowCascade = addCommand(mnuWindow, "mnuWindowCascade", tr("&Cascade"));
    connect(mnuWindowCascade, &QAction::triggered, this, &frmMain::windowCascade);
    mnuWindowTileHorizontal = addCommand(mnuWindow, "mnuWindowTileHorizontal", tr("Tile &Horizontal"));
    connect(mnuWindowTileHorizontal, &QAction::triggered, this, &frmMain::windowTileHorizontal);
    mnuWindowTileVertical = addCommand(mnuWindow, "mnuWindowTileVertical", tr("Tile &Vertical"));
    connect(mnuWindowTileVertical, &QAction::triggered, this, &frmMain::windowTileVertical);
    mnuWindowArrangeIcons = addCommand(mnuWindow, "mnuWindowArrangeIcons", tr("&Arrange Icons"));
    connect(mnuWindowArrangeIcons, &QAction::triggered, this, &frmMain::windowArrangeIcons);
    // Rebuilds the list of child windows each time the menu is about to open.
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::listWindows);

    // Help is an entry of the bar that opens nothing; About sits on the bar itself.
    mnuHelp = addCommand(menuBar(), "mnuHelp", tr("&Help"));
    mnuHelpAbout = addCommand(menuBar(), "mnuHelpAbout", tr("&About..."));
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::helpAbout);
}

void frmMain::createToolBar()
{
    imlToolbarIcons = new ImageList(QSize(16, 16), QColor(192, 192, 192), this);
    imlToolbarIcons->setObjectName(QStringLiteral("imlToolbarIcons"));
    // Each pair is a button key and the theme icon it is drawn from; the one array fills the image
    // list and then the buttons, so its order is the toolbar's order.
    const std::pair<const char *, const char *> pictures[] = {
        {"New", "document-new"}, {"Open", "document-open"}, {"Save", "document-save"}, {"Print", "document-print"},
        {"Cut", "edit-cut"},     {"Copy", "edit-copy"},     {"Paste", "edit-paste"},
    };
    for (const auto &[key, iconName] : pictures)
        imlToolbarIcons->Add(QLatin1String(key), ThemeIcons::icon(QLatin1String(iconName), 16));

    tbToolBar = new ToolBar(imlToolbarIcons, this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    addToolBar(Qt::TopToolBarArea, tbToolBar);
    tbToolBar->AddSeparators(18);
    for (const auto &picture : pictures) {
        const QString key = QLatin1String(picture.first);
        // The key is passed for all three arguments, and tbToolBar_ButtonClick dispatches on that
        // same key.
        tbToolBar->AddButton(key, key, key);
    }
    connect(tbToolBar, &ToolBar::ButtonClick, this, &frmMain::tbToolBar_ButtonClick);
}

void frmMain::createStatusBar()
{
    sbStatusBar = new StatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    // A text panel first, then the date and time panels.
    sbStatusBar->AddPanel(StatusBar::PanelStyle::Text, 1440, true, tr("Status"));
    sbStatusBar->AddPanel(StatusBar::PanelStyle::Date, 1440, false);
    sbStatusBar->AddPanel(StatusBar::PanelStyle::Time, 1440, false);
    setStatusBar(sbStatusBar);
}

// A command that fails ends there; the click itself reports nothing. Each
// button does what its menu item does.
void frmMain::tbToolBar_ButtonClick(QAction *button)
{
    // An exception from any command is swallowed here and goes no further; a key that matches no
    // branch does nothing.
    try {
        const QString key = ToolBar::Key(button);
        // New calls NewDocumentWindow directly; the other keys trigger the menu action, so the
        // same slot runs as from the menu.
        if (key == QLatin1String("New"))
            NewDocumentWindow();
        else if (key == QLatin1String("Open"))
            mnuFileOpen->trigger();
        else if (key == QLatin1String("Save"))
            mnuFileSave->trigger();
        else if (key == QLatin1String("Print"))
            mnuFilePrint->trigger();
        else if (key == QLatin1String("Cut"))
            mnuEditCut->trigger();
        else if (key == QLatin1String("Copy"))
            mnuEditCopy->trigger();
        else if (key == QLatin1String("Paste"))
            mnuEditPaste->trigger();
    } catch (...) {
    }
}

void frmMain::fileOpen()
{
    // The window is passed as the DocumentParent through which the command reaches the area, the
    // active child and the dialogs.
    FileCommands::Open(*this);
}

void frmMain::fileSave()
{
    FileCommands::Save(*this);
}

void frmMain::fileSaveAs()
{
    FileCommands::SaveAs(*this);
}

void frmMain::filePageSetup()
{
    PrintCommands::PageSetup(*this);
}

void frmMain::filePrint()
{
    PrintCommands::Print(*this);
}

// The same road as closing the window through its frame.
void frmMain::fileExit()
{
    close();
}

void frmMain::editUndo()
{
    UndoCommand::Undo(this);
}

void frmMain::editCut()
{
    // activeChild may be null when no child window exists; the command receives that null as is.
    ClipboardCommands::Cut(activeChild());
}

void frmMain::editCopy()
{
    ClipboardCommands::Copy(activeChild());
}

void frmMain::editPaste()
{
    ClipboardCommands::Paste(activeChild());
}

// The check mark is the only record of whether the bar is shown.
void frmMain::viewToolbar()
{
    // triggered fires after a checkable action has flipped its state, so isChecked already holds
    // the new choice.
    tbToolBar->setVisible(mnuViewToolbar->isChecked());
}

void frmMain::viewStatusBar()
{
    sbStatusBar->setVisible(mnuViewStatusBar->isChecked());
}

void frmMain::viewWebBrowser()
{
    // On failure opened.window is null and opened.error carries the reason, which is shown to the
    // user below.
    const BrowserLoader::Opened opened = BrowserLoader::open(m_mdiArea, QString());
    if (!opened.window)
        MessageHost::current().ask(this, QMessageBox::Warning,
                                   tr("The web browser could not be started.\n\n%1").arg(opened.error), QMessageBox::Ok,
                                   QMessageBox::Ok);
}

void frmMain::windowCascade()
{
    WindowArranger::arrange(m_mdiArea, WindowArranger::Mode::Cascade);
}

void frmMain::windowTileHorizontal()
{
    WindowArranger::arrange(m_mdiArea, WindowArranger::Mode::TileHorizontal);
}

void frmMain::windowTileVertical()
{
    WindowArranger::arrange(m_mdiArea, WindowArranger::Mode::TileVertical);
}

void frmMain::windowArrangeIcons()
{
    WindowArranger::arrange(m_mdiArea, WindowArranger::Mode::ArrangeIcons);
}

void frmMain::helpAbout()
{
    frmAbout::showAbout();
}

// The list below the Window commands is made afresh each time the menu opens,
// so it always follows the child windows as they are now.
void frmMain::listWindows()
{
    // Deleting the actions also takes them out of the menu, so the previous list goes while the
    // fixed Window commands above it stay.
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QMdiSubWindow *current = m_mdiArea->currentSubWindow();
    // subWindowList with no argument gives creation order, so the list keeps the order in which
    // the windows were opened.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        QString caption = window->windowTitle();
        // A literal ampersand is doubled so that a title such as A&B shows as written instead of
        // making B a mnemonic.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *item = mnuWindow->addAction(caption);
        item->setCheckable(true);
        item->setChecked(window == current);
        // Guarded because the window may close between the menu opening and the item being chosen;
        // the item then does nothing.
        const QPointer<QMdiSubWindow> chosen(window);
        connect(item, &QAction::triggered, this, [this, chosen] {
            if (!chosen)
                return;
            // A minimized window is restored first so that activating it brings it back into view.
            if (chosen->isMinimized())
                chosen->showNormal();
            m_mdiArea->setActiveSubWindow(chosen);
        });
        m_windowList.append(item);
    }
}
