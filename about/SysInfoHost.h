#pragma once

#include <QString>

class QWidget;

// What the System Info command does outside the program: start a program and
// show a message. The real one does it on the desktop; tests put in one that
// records what would have happened.
class SysInfoHost
{
public:
    virtual ~SysInfoHost() = default;

    // Starts program, a path that may use '\' between folders, with no
    // arguments and without waiting for it; false when it cannot be started.
    virtual bool startProgram(const QString &program) = 0;
    // A message box with an OK button only and no icon; returns when closed.
    virtual void showMessage(QWidget *parent, const QString &text, const QString &title) = 0;

    static SysInfoHost *desktop();
};
