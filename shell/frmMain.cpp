#include "shell/frmMain.h"

#include "documents/UnsavedChanges.h"
#include "documents/frmDocument.h"
#include "platform/AppInfo.h"
#include "platform/CommonDialog.h"
#include "platform/Logo.h"
#include "platform/Placement.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <limits>

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppInfo::Title());
    setWindowIcon(Logo::icon());
    setAttribute(Qt::WA_DeleteOnClose);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);

    m_dlgCommonDialog = new CommonDialog(this);
    m_unsavedChanges = new UnsavedChanges(this);
}

void frmMain::Form_Load()
{
    Placement::restore(this);
    NewDocumentWindow();
}

frmDocument *frmMain::NewDocumentWindow()
{
    // Numbers are never reused; rather than wrap past the largest one the
    // window is refused.
    if (DocumentSerial == std::numeric_limits<int>::max())
        return nullptr;
    ++DocumentSerial;
    auto *document = new frmDocument;
    document->setCaption(QStringLiteral("Document %1").arg(DocumentSerial));
    m_unsavedChanges->watch(document);
    QMdiSubWindow *window = m_mdiArea->addSubWindow(document);
    window->setAttribute(Qt::WA_DeleteOnClose);
    document->show();
    m_mdiArea->setActiveSubWindow(window);
    return document;
}

QWidget *frmMain::activeChild() const
{
    // currentSubWindow() stays valid while another top-level window (a dialog,
    // the About box) holds the focus.
    QMdiSubWindow *window = m_mdiArea->currentSubWindow();
    return window ? window->widget() : nullptr;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Edited documents are asked about first; one that stays open stops the
    // exit before anything is stored.
    if (!m_unsavedChanges->closeDocuments()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload()
{
    Placement::store(this);
    m_mdiArea->closeAllSubWindows();
}
