#pragma once

#include <QStringList>
#include <optional>

// The program's command line: the files to open, and the options that are
// answered on the terminal instead of starting the editor.
namespace CommandLine {

// Starts the editor as always and then opens the files that the arguments
// name (the program's name first, Qt's own options already taken out). An
// argument that asks for an answer, or an option that is not known, is dealt
// with on the terminal before any window exists; the result is then the
// program's exit code.
std::optional<int> start(const QStringList &arguments);

// True when the arguments ask for an answer on the terminal in any case, so
// that the program needs no display; read before the application object
// exists.
bool answersOnly(int argc, char **argv);

// The file that an argument names: a path from the working folder or a file
// URL, made absolute. Anything else is kept as given.
QString filePath(const QString &argument);

} // namespace CommandLine
