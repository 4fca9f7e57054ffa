/*
 * Builds the start-up splash from fixed positions given in twips and turned into pixels by Twips,
 * centred on the screen's available area. Each label is described by a LabelSpec and made by
 * addLabel; one marked to fit its text is resized to it while keeping its aligned edge. Form_Load
 * then replaces the version and product-name texts with those from AppInfo and fits them again.
 */
#include "shell/frmSplash.h"

#include "platform/forms/AppInfo.h"
#include "platform/forms/Logo.h"
#include "platform/forms/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QScreen>

namespace {

struct LabelSpec
{
    const char *name;
    const char *text;
    int left, top, width, height;
    Qt::Alignment alignment;
    double pointSize; // 0: the platform's dialog font
    // When set, the label is resized to its text after creation instead of keeping its designed
    // size.
    bool fitsText;
};

// A label that fits its text keeps the edge of its alignment where it was
// designed: the right edge for a right-aligned one.
void fitText(QLabel *label)
{
    // The right edge is taken before adjustSize changes the width: a right-aligned label at x 100,
    // width 200 (right edge 300) whose text needs 120 becomes width 120 and moves to x 180;
    // adjustSize leaves x alone, so a left-aligned label keeps its left edge.
    const int right = label->x() + label->width();
    label->adjustSize();
    if (label->alignment() & Qt::AlignRight)
        label->move(right - label->width(), label->y());
}

QLabel *addLabel(QWidget *parent, const LabelSpec &spec)
{
    auto *label = new QLabel(QString::fromUtf8(spec.text), parent);
    label->setObjectName(QString::fromLatin1(spec.name));
    // AlignTop is always added, so the text sits at the top of the designed box.
    label->setAlignment(spec.alignment | Qt::AlignTop);
    label->setGeometry(Twips::toPixels(spec.left, spec.top, spec.width, spec.height));
    // A zero point size keeps the inherited font; any other size gets a bold font at that size.
    if (spec.pointSize > 0) {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPointSizeF(spec.pointSize);
        font.setBold(true);
        label->setFont(font);
    }
    if (spec.fitsText)
        fitText(label);
    return label;
}

void setFittedText(QLabel *label, const QString &text)
{
    label->setText(text);
    fitText(label);
}

} // namespace

frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString());
    setFixedSize(Twips::sizeToPixels(7455, 4710));
    // Placed here rather than by QDialog, which would allow for a title bar
    // that this window does not have.
    QRect centred(QPoint(), size());
    centred.moveCenter(screen()->availableGeometry().center());
    move(centred.topLeft());

    fraMainFrame = new QFrame(this);
    fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    fraMainFrame->setFrameShape(QFrame::Box);
    fraMainFrame->setFrameShadow(QFrame::Sunken);
    // The negative top puts the frame's upper edge just above the dialog's own, where it is cut
    // off.
    fraMainFrame->setGeometry(Twips::toPixels(45, -15, 7380, 4590));

    picLogo = new QLabel(fraMainFrame);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setGeometry(Twips::toPixels(960, 2160, 975, 825));
    // The pixmap is asked for at the label's pixel size, so the geometry has to be set first.
    picLogo->setPixmap(Logo::pixmap(picLogo->size()));

    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    lblCompanyProduct = addLabel(fraMainFrame, {"lblCompanyProduct", "Quillbay", 2505, 765, 2610, 435, left, 18, true});
    lblProductName = addLabel(fraMainFrame,
                              {"lblProductName", "Vellumark editor", 2670, 1200, 4470, 720, left, 29.25, true});
    lblPlatform = addLabel(fraMainFrame, {"lblPlatform", "WINDOWS 9X+", 4815, 2400, 2190, 360, right, 13.5, true});
    lblVersion = addLabel(fraMainFrame, {"lblVersion", "4.5.0", 6390, 2760, 615, 300, right, 12, true});
    lblCopyright = addLabel(fraMainFrame,
                            {"lblCopyright", "Copyright \u00A9 2026 Quillbay", 4710, 3120, 2415, 255, left, 0, false});
    lblCompany = addLabel(fraMainFrame, {"lblCompany", "Quillbay Software", 4710, 3330, 2415, 255, left, 0, false});
    lblWarning = addLabel(fraMainFrame, {"lblWarning", "", 300, 3720, 6855, 195, left, 0, false});

    // Called last, once every label exists, since it overwrites lblVersion and lblProductName.
    Form_Load();
}

void frmSplash::Form_Load()
{
    // With a major of 1, a minor of 2 and a revision of 3 the label reads Version 1.2.3, refitted
    // so its right edge stays put.
    setFittedText(
        lblVersion,
        QStringLiteral("Version %1.%2.%3").arg(AppInfo::Major()).arg(AppInfo::Minor()).arg(AppInfo::Revision()));
    setFittedText(lblProductName, AppInfo::Title());
}
