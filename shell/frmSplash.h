#pragma once

#include <QDialog>

class QFrame;
class QLabel;

// The window shown while the program starts; it has no behaviour besides
// filling in the version and product name when it loads.
class frmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    QFrame *fraMainFrame = nullptr;
    QLabel *picLogo = nullptr;
    QLabel *lblCompanyProduct = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblPlatform = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblWarning = nullptr;

    // Only start-up removes the splash: Escape and a close request from the
    // window manager do nothing.
    void reject() override { }

private:
    void Form_Load();
};
