/*
 * Shows message boxes through the current host. By default that is a QMessageBox titled with the
 * application's title, whose buttons are given keyboard access keys before it runs; tests can
 * install a host of their own in its place. current() and install() share one pointer, and nullptr
 * falls back to the built-in host.
 */
#include "platform/hosts/MessageHost.h"

#include "platform/forms/AppInfo.h"

#include <QAbstractButton>

namespace {

class MessageBoxHost : public MessageHost
{
public:
    QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, AppInfo::Title(), text, buttons, parent);
        box.setDefaultButton(defaultButton);
        giveAccessKeys(box);
        // exec() returns the standard button that closed the box, which is cast back to the enum.
        return QMessageBox::StandardButton(box.exec());
    }

private:
    // Each button that a key does not press already (Enter presses OK, Esc
    // presses Cancel) is given its first letter that no other button uses.
    static void giveAccessKeys(QMessageBox &box)
    {
        QString taken;
        QList<QAbstractButton *> bare;
        for (QAbstractButton *button : box.buttons()) {
            const QString caption = button->text();
            const qsizetype marker = caption.indexOf(QLatin1Char('&'));
            // A '&' followed by a character reserves that character in lower case. A trailing '&'
            // marks nothing, so that button counts as bare unless it is OK or Cancel.
            if (marker >= 0 && marker + 1 < caption.size())
                taken.append(caption.at(marker + 1).toLower());
            else if (box.standardButton(button) != QMessageBox::Ok && box.standardButton(button) != QMessageBox::Cancel)
                bare.append(button);
        }
        for (QAbstractButton *button : bare) {
            QString caption = button->text();
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const QChar key = caption.at(i).toLower();
                if (key.isLetterOrNumber() && !taken.contains(key)) {
                    taken.append(key);
                    // The '&' goes before the chosen character, so "Yes" with y still free becomes
                    // "&Yes"; a button whose letters and digits are all taken gets no key.
                    caption.insert(i, QLatin1Char('&'));
                    button->setText(caption);
                    break;
                }
            }
        }
    }
};

MessageBoxHost messageBoxes;
MessageHost *installed = nullptr;

} // namespace

MessageHost &MessageHost::current()
{
    return installed ? *installed : messageBoxes;
}

void MessageHost::install(MessageHost *host)
{
    installed = host;
}
