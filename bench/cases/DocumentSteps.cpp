/*
 * Helpers that time a document window's steps; openAndType keeps one clock through loading a file,
 * the first paint and one typed key, then records the elapsed milliseconds.
 */
#include "bench/cases/DocumentSteps.h"

#include "bench/support/Samples.h"
#include "bench/support/Settle.h"

#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"

#include <QElapsedTimer>

double milliseconds(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

QWidget *viewport(frmDocument *document)
{
    return document->rtfText->viewport();
}

bool typeCharacter(frmDocument *document, QChar character)
{
    return Settle::typeKey(document->rtfText, Qt::Key_X, QString(character));
}

bool openAndType(frmDocument *document, const QString &path, Samples *samples)
{
    QElapsedTimer clock;
    clock.start();
    const FileResult loaded = document->rtfText->LoadFile(path);
    if (!loaded.ok) {
        samples->fail(loaded.error);
        return false;
    }
    document->setCaption(path);
    // A paint or keystroke that times out records a failure instead of a time, so a sample always
    // covers the whole path from load to handled key.
    if (!Settle::untilPainted(viewport(document)) || !typeCharacter(document, QLatin1Char('x'))) {
        samples->fail(QStringLiteral("timed out"));
        return false;
    }
    samples->add(milliseconds(clock));
    return true;
}
