#pragma once

#include <QMetaObject>

#include <functional>

class CommonDialog;
class QMdiArea;
class QObject;
class QWidget;
class frmDocument;

// The multiple-document parent window as the document commands see it: where
// its child windows live, which one is active, how a new document window is
// made, and the common dialog that every file and print command shares.
class DocumentParent
{
public:
    virtual ~DocumentParent() = default;

    // The parent window itself: the owner of what the commands leave running
    // and the window their questions are shown over.
    virtual QWidget *parentWindow() = 0;
    virtual QMdiArea *mdiArea() const = 0;
    // The active document or browser window, or nullptr.
    virtual QWidget *activeChild() const = 0;
    // Creates, numbers and shows a new empty document window; it becomes the
    // active child window. Refused (nullptr) once the numbers are used up.
    virtual frmDocument *NewDocumentWindow() = 0;
    virtual CommonDialog *dlgCommonDialog() const = 0;
    // Calls back with every new document window, before it is shown, for as
    // long as the receiver lives.
    virtual QMetaObject::Connection onDocumentCreated(QObject *receiver,
                                                      std::function<void(frmDocument *)> callback) = 0;
};
