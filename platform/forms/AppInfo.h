#pragma once

#include <QString>

// The application's identity as the forms runtime reports it: its title and
// its three version numbers.
namespace AppInfo {

QString Title();
short Major();
short Minor();
short Revision();

// Names the application for Qt (settings store, message boxes, desktop entry).
void registerIdentity();

} // namespace AppInfo
