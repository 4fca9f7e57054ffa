#pragma once

#include "platform/hosts/DialogHost.h"
#include "platform/hosts/LaunchHost.h"
#include "platform/hosts/MessageHost.h"

#include <QList>
#include <QStringList>

#include <functional>

// Stand-ins for the person at the screen: each answers from a script, records
// what it was shown, and is the installed host while it lives.
class ScriptedDialogs : public DialogHost
{
public:
    struct Shown
    {
        QString kind; // "open" or "save"
        QString title;
        QStringList filters;
        QString start;
    };

    ScriptedDialogs() { DialogHost::install(this); }
    ~ScriptedDialogs() override { DialogHost::install(nullptr); }

    // Answers in order; a dialog shown once they run out is cancelled.
    QStringList answers;
    QList<Shown> shown;

    QString askOpenFile(QWidget *, const QString &title, const QStringList &filters, const QString &start) override
    {
        return answer({QStringLiteral("open"), title, filters, start});
    }

    QString askSaveFile(QWidget *, const QString &title, const QStringList &filters, const QString &start) override
    {
        return answer({QStringLiteral("save"), title, filters, start});
    }

private:
    QString answer(const Shown &dialog)
    {
        shown.append(dialog);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

class ScriptedMessages : public MessageHost
{
public:
    struct Shown
    {
        QMessageBox::Icon icon;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QWidget *parent;
    };

    ScriptedMessages() { MessageHost::install(this); }
    ~ScriptedMessages() override { MessageHost::install(nullptr); }

    // Answers in order; a box shown once they run out gets its default button.
    QList<QMessageBox::StandardButton> answers;
    QList<Shown> shown;

    QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        shown.append({icon, text, buttons, defaultButton, parent});
        return answers.isEmpty() ? defaultButton : answers.takeFirst();
    }
};

// Starts nothing: it notes each program that would have been started.
class ScriptedLaunches : public LaunchHost
{
public:
    ScriptedLaunches() { LaunchHost::install(this); }
    ~ScriptedLaunches() override { LaunchHost::install(nullptr); }

    // Whether a program would start; by default every one does.
    std::function<bool(const QString &program)> starts = [](const QString &) { return true; };
    QStringList started;

    bool startProgram(const QString &program) override
    {
        started.append(program);
        return starts(program);
    }
};
