#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Where the file dialogs are shown. The program uses Qt's file dialog; tests
// install a host of their own that answers instead of a person.
class DialogHost
{
public:
    virtual ~DialogHost() = default;

    // Each returns the chosen path, or an empty string when the user cancels.
    // start is the name the dialog opens with; filters are Qt name filters.
    virtual QString askOpenFile(QWidget *parent, const QString &title, const QStringList &filters,
                                const QString &start) = 0;
    virtual QString askSaveFile(QWidget *parent, const QString &title, const QStringList &filters,
                                const QString &start) = 0;

    static DialogHost &current();
    // Makes host the one every dialog goes through; nullptr brings back Qt's.
    static void install(DialogHost *host);
};
