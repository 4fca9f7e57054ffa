#include "about/SysInfoHost.h"

#include "platform/registry/DosPath.h"

#include <QMessageBox>
#include <QProcess>

namespace {

class DesktopSysInfoHost : public SysInfoHost
{
public:
    bool startProgram(const QString &program) override
    {
        // Started directly, never through a shell, so the path is only ever
        // a program's name.
        return QProcess::startDetached(DosPath::toNative(program), {});
    }

    void showMessage(QWidget *parent, const QString &text, const QString &title) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box.exec();
    }
};

} // namespace

SysInfoHost *SysInfoHost::desktop()
{
    static DesktopSysInfoHost host;
    return &host;
}
