// Prints the kinds the scanner gives a page's characters, as the editor
// colours it (each line a block of its own), for the reference files and
// for the comparison with the standard's tokenizer.
//
//   syntaxkinds FILE              the reference text of FILE (UTF-8)
//   syntaxkinds --letters FILE    a letter for each character of FILE, line
//                                 breaks too, on one line
//   syntaxkinds --snippet TEXT    TEXT and its letters, for a look

#include "SyntaxReference.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

bool readFile(const QString &path, QString *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 2 && argc != 3) {
        err << "usage: syntaxkinds [--letters | --snippet] FILE-OR-TEXT\n";
        return 2;
    }
    const QString option = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString argument = QString::fromLocal8Bit(argv[argc - 1]);
    QString text;
    if (option == QLatin1String("--snippet")) {
        text = argument;
    } else if (!readFile(argument, &text)) {
        err << "syntaxkinds: cannot read " << argument << "\n";
        return 1;
    }
    if (option == QLatin1String("--letters")) {
        out << SyntaxReference::lettersOf(text, SyntaxReference::kindsOfLines(text), 0, text.size()) << "\n";
    } else if (option.isEmpty() || option == QLatin1String("--snippet")) {
        out << SyntaxReference::reference(text);
    } else {
        err << "syntaxkinds: unknown option " << option << "\n";
        return 2;
    }
    return 0;
}
