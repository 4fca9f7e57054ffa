#pragma once

#include <QObject>

class DocumentParent;
class frmDocument;

// Keeps edited text from being thrown away unasked. Before a document's text
// is discarded or replaced, and only when it changed since it was created,
// loaded or last saved, the user chooses to save it, discard it or keep it.
class UnsavedChanges : public QObject
{
    Q_OBJECT

public:
    explicit UnsavedChanges(DocumentParent *main);

    // True when the document's text may go: it was unchanged, saved or
    // discarded. False keeps the text and asks the caller to stop.
    static bool settle(DocumentParent &main, frmDocument *document);

    // Asks about every edited document first and closes the document windows
    // only once none of them stays; false, with every window left open and as
    // it was, when one does.
    bool closeDocuments();

    // Watches a document window so that closing it goes through settle().
    void watch(frmDocument *document);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DocumentParent *m_main;
    // While the settled documents close, their windows go without a question.
    bool m_closingSettled = false;
};
