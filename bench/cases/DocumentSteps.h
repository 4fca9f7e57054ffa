#pragma once

#include <QChar>
#include <QString>

class QElapsedTimer;
class QWidget;
class Samples;
class frmDocument;

// The steps a person takes in a document window, as the benchmark's cases
// time them.

double milliseconds(const QElapsedTimer &clock);

QWidget *viewport(frmDocument *document);

bool typeCharacter(frmDocument *document, QChar character);

// The Open command once its dialog has answered, then the user's first look
// and first keystroke.
bool openAndType(frmDocument *document, const QString &path, Samples *samples);
