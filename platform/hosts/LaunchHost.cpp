#include "platform/hosts/LaunchHost.h"

#include "platform/registry/DosPath.h"

#include <QProcess>

namespace {

class ProcessLaunchHost : public LaunchHost
{
public:
    bool startProgram(const QString &program) override
    {
        // Started directly, never through a shell, so the path is only ever
        // a program's name.
        return QProcess::startDetached(DosPath::toNative(program), {});
    }
};

ProcessLaunchHost processes;
LaunchHost *installed = nullptr;

} // namespace

LaunchHost &LaunchHost::current()
{
    return installed ? *installed : processes;
}

void LaunchHost::install(LaunchHost *host)
{
    installed = host;
}
