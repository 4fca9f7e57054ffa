#pragma once

#include <QMessageBox>

// Where message boxes are shown. The program uses QMessageBox; tests install a
// host of their own that records each box and answers it.
class MessageHost
{
public:
    virtual ~MessageHost() = default;

    // Shows a modal box captioned with the application's title and returns the
    // button that closed it.
    virtual QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;

    static MessageHost &current();
    // Makes host the one every box goes through; nullptr brings back Qt's.
    static void install(MessageHost *host);
};
