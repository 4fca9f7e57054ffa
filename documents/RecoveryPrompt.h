#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

// The question the first start after a crash asks: which of the documents
// left behind to open again, and whether the others go. The program shows a
// dialog; tests install a host of their own that answers instead of a person.
class RecoveryPrompt
{
public:
    struct Item
    {
        QString caption;
        QDateTime changed;
        qint64 size = 0; // bytes of text
        QString note;    // anything the user should know before choosing
    };

    struct Answer
    {
        QList<int> chosen; // indexes into the items, each to be opened
        // The items not chosen are thrown away; otherwise they are asked
        // about again at the next start.
        bool discardOthers = false;
    };

    virtual ~RecoveryPrompt() = default;
    virtual Answer ask(QWidget *parent, const QList<Item> &items) = 0;

    static RecoveryPrompt &current();
    // Makes prompt the one the question goes through; nullptr brings back
    // the dialog.
    static void install(RecoveryPrompt *prompt);
};
