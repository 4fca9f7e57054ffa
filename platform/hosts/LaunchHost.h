#pragma once

#include <QString>

// Where other programs are started. The program starts them for real; tests
// install a host of their own that records what would have been started.
class LaunchHost
{
public:
    virtual ~LaunchHost() = default;

    // Starts program, a path that may use '\' between folders, with no
    // arguments and without waiting for it; false when it cannot be started.
    virtual bool startProgram(const QString &program) = 0;

    static LaunchHost &current();
    // Makes host the one every start goes through; nullptr brings back the
    // real one.
    static void install(LaunchHost *host);
};
