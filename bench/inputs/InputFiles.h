#pragma once

#include <QString>

// The files the cases open, written once into the work folder.
struct InputFiles
{
    QString large;       // 50 MB of markup in lines of about 80 characters
    QString uncommented; // the large one without its comments
    QString oneLine;     // 10 MB of markup on a single line
    QString selection;   // 10 MB of markup in lines, for the clipboard's codec
    QString page;        // a page of ordinary size for the browser
    qint64 largeBytes = 0;
    qint64 oneLineBytes = 0;
    qint64 selectionBytes = 0;

    // Sizes are multiplied by `scale`; false with `error` set when a file
    // cannot be written.
    static InputFiles write(const QString &folder, double scale, QString *error);

    // "50 MB", "1.0 MB", "205 KB": how the table names a size.
    static QString sizeText(qint64 bytes);
};
