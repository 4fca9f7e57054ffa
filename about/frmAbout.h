#pragma once

#include "platform/registry/Registry.h"

#include <QDialog>
#include <array>

class LineControl;
class QLabel;
class QPushButton;

// The About box: a fixed, ownerless window naming the product, with OK and a
// button that starts the System Information tool. There is only ever one;
// closing it destroys it, and the next About command builds it afresh.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // The About command: loads the box on first use and shows it, or brings
    // the box that is open to the front.
    static frmAbout *showAbout();
    // The box while it is loaded, else nullptr.
    static frmAbout *instance();

    // Reads one registry value into KeyVal as text: a string as it is, a
    // 32-bit number as "&h" and hexadecimal digits, any other type leaving
    // KeyVal as it came. False, with KeyVal "", when the key or the value
    // cannot be read; a value of no bytes at all throws std::runtime_error.
    bool GetKeyValue(Registry::HKEY KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal);
    // Finds the System Information tool in the registry and starts it, or
    // says that it is unavailable.
    void StartSysInfo();

    QLabel *picIcon = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    std::array<LineControl *, 2> Line1{};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

public slots:
    // Esc presses OK, the box's cancel button.
    void reject() override;

protected:
    // Closing is unloading, whichever way it comes.
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdOK_Click();
    void cmdSysInfo_Click();
    bool findAndStartSysInfo();
};
