/*
 * Sends questions to the user through one replaceable host. current() returns whatever install()
 * last set, or, while that is null, a built-in host that shows a modal message box titled with the
 * application's title.
 */
#include "platform/MessageHost.h"

#include "platform/AppInfo.h"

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
        return QMessageBox::StandardButton(box.exec());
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
    // Passing nullptr brings back the message-box host.
    installed = host;
}
