/*
 * Builds the About box from fixed twip positions, keeps at most one loaded box through a guarded
 * pointer, and finds and starts the System Information tool on request. The constructor lays out
 * the icon, the labels, an engraved rule and two buttons. showAbout creates a box only when none
 * is loaded. WA_DeleteOnClose and closeEvent together make every close destroy the box, which sets
 * the QPointer back to null. The System Info button runs StartSysInfo, then findAndStartSysInfo,
 * which calls GetKeyValue for each registry lookup and hands the path it finds to LaunchHost. Any
 * failure or exception on that path ends in one message through MessageHost.
 */
#include "about/frmAbout.h"

#include "platform/forms/LineControl.h"
#include "platform/forms/Logo.h"
#include "platform/forms/OleColor.h"
#include "platform/forms/Twips.h"
#include "platform/hosts/LaunchHost.h"
#include "platform/hosts/MessageHost.h"
#include "platform/registry/DosPath.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <limits>
#include <stdexcept>

namespace {

// Word-wrapped into lblDescription, whose font fitTextToBox may make smaller so the text fits its
// box.
const char *const Description =
    "Vellumark is an editor for writing web pages by hand, with browser windows to see the result. "
    "Thank you for using it; look out for updates from time to time.";
const char *const Disclaimer =
    "Experienced programmers who would like to help shape Vellumark are welcome to get in touch: "
    "vellumark@example.com";
// The one message the user sees, whichever step of finding or starting the tool fails.
const char *const Unavailable = "System Information Is Unavailable At This Time";

// Fallback pair: the MSINFO value of this key is treated as a folder and joined with SysInfoFile.
// It is read only when the PATH value below cannot be read.
const char *const gREGKEYSYSINFOLOC = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char *const gREGVALSYSINFOLOC = "MSINFO";
// First choice: the PATH value of this key is started as the tool's full path, without the file
// check the fallback gets.
const char *const gREGKEYSYSINFO = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char *const gREGVALSYSINFO = "PATH";
// Starts with '\' so it can be appended straight onto a folder read from the registry.
const char *const SysInfoFile = "\\MSINFO32.EXE";

// A guarded pointer that turns null by itself when the box is destroyed on close, which is how
// showAbout and instance tell whether a box is loaded.
QPointer<frmAbout> defaultInstance;
// The layout was measured for a small dialog font. Where the desktop's font is
// larger, a label's text is made smaller until it fits its box, rather than
// being cut off.
void fitTextToBox(QLabel *label)
{
    // contentsRect leaves out the frame and margins, so the fit is tested against the space the
    // text really gets.
    const QRect box = label->contentsRect();
    const auto fits = [&](const QFont &font) {
        // Lays the text out at the box's width with no height limit, so the result is the size of
        // the wrapped block: a box 300 pixels wide whose text wraps to 4 lines of 15 pixels needs
        // 60 pixels of height.
        const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), QWIDGETSIZE_MAX),
                                                             Qt::TextWordWrap, label->text());
        return needed.width() <= box.width() && needed.height() <= box.height();
    };
    QFont font = label->font();
    // Steps down half a point at a time. Text that fits at 7.5 pt but not at 9 pt goes 9, 8.5, 8,
    // 7.5 and stops there. The 6-point floor ends the loop even when nothing fits.
    while (!fits(font) && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    // Sets the font only when it was made smaller, so a label that already fits keeps the font it
    // inherits.
    if (font != label->font())
        label->setFont(font);
}

// Places a word-wrapped label, aligned top left, from a rectangle given in twips. blackText
// replaces the palette's window-text colour with OLE colour 0.
QLabel *addLabel(QWidget *parent, const char *name, const char *text, const QRect &twips, bool blackText)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    if (blackText) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, OleColor::toQColor(0x00000000));
        label->setPalette(palette);
    }
    // Fitted last, because the test reads contentsRect and the wrapped layout, and both depend on
    // the geometry, text and wrapping set above.
    fitTextToBox(label);
    return label;
}

// The logo in the sixteen colours of the classic palette, each pixel either
// fully drawn or clear, as a 16-colour icon is.
QPixmap sixteenColourIcon()
{
    // Candidate colours in 0xRRGGBB form with no alpha; the alpha is added when a pixel is
    // written.
    static const QRgb palette[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    // Converted to ARGB32 so that pixel() returns an alpha the 128 threshold can test, whatever
    // format the logo comes in.
    QImage image = Logo::pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Pixels with alpha below 128 become fully clear (0), and every other pixel is made
            // opaque, so no partly transparent pixel is left.
            if (qAlpha(pixel) < 128) {
                image.setPixel(x, y, 0);
                continue;
            }
            QRgb nearest = palette[0];
            // Starts above any real distance, so the first palette entry always becomes the first
            // candidate.
            int best = std::numeric_limits<int>::max();
            for (QRgb colour : palette) {
                const int dr = qRed(pixel) - qRed(colour);
                const int dg = qGreen(pixel) - qGreen(colour);
                const int db = qBlue(pixel) - qBlue(colour);
                // Squared RGB distance. Only a strictly smaller distance replaces the best so far,
                // so on a tie the earlier palette entry wins.
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < best) {
                    best = distance;
                    nearest = colour;
                }
            }
            // ORs full opacity onto the chosen colour.
            image.setPixel(x, y, 0xFF000000 | nearest);
        }
    }
    return QPixmap::fromImage(image);
}

// Keeps an opened key until the function that opened it is left, whichever
// way that happens.
class OpenedKey
{
public:
    // Built only after RegOpenKeyExA reports success, so it never holds an unopened key.
    explicit OpenedKey(Registry::HKEY key)
        : m_key(key)
    {
    }
    // Closing here releases the key on every exit after the open, including the false return after
    // a failed query and the runtime_error for empty data.
    ~OpenedKey() { Registry::RegCloseKey(m_key); }
    // No copying, since two copies would close the same key twice.
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;

private:
    Registry::HKEY m_key;
};

} // namespace

// A fixed-size window with only a title bar, system menu and close button. showAbout passes no
// parent, so the box is a top-level window of its own.
frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Vellumark"));
    // Each close deletes the box, which clears defaultInstance for the next showAbout.
    setAttribute(Qt::WA_DeleteOnClose);

    // The box opens where it was designed to, measured from the screen's
    // corner to the corner of its client area.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the origin is (0,0) instead of dereferencing null.
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    // Left 2340, top 1935, 5730 by 3555 twips, converted through Twips and moved onto the primary
    // screen.
    setGeometry(Twips::toPixels(2340, 1935, 5730, 3555).translated(origin));
    // The same size is fixed as well, so the box cannot be resized away from the layout measured
    // for it.
    setFixedSize(Twips::sizeToPixels(5730, 3555));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    // A sunken 2-pixel panel; adjustSize below fits the label to the 32×32 pixmap plus this frame.
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->move(Twips::toPixelsX(240), Twips::toPixelsY(240));
    picIcon->setPixmap(sixteenColourIcon());
    picIcon->adjustSize();

    Label1 = addLabel(this, "Label1", "Vellumark editor for advanced html programmers", {960, 240, 3855, 255}, false);
    Label2 = addLabel(this, "Label2", "Corvell series", {960, 600, 3975, 375}, false);
    lblDescription = addLabel(this, "lblDescription", Description, {1050, 1125, 3885, 1170}, true);

    // Grey, then white a little lower and to the right: an engraved rule. The
    // grey one's inside-solid style draws a plain line, as it does for any line.
    Line1[1] = new LineControl(this, 90, 2445, 5654, 2445, OleColor::toQColor(0x00808080), 1);
    Line1[1]->setObjectName(QStringLiteral("Line1_1"));
    // The white line starts 15 twips right of and below the grey one and is 2 wide.
    Line1[0] = new LineControl(this, 105, 2460, 5654, 2460, OleColor::toQColor(0x00FFFFFF), 2);
    Line1[0]->setObjectName(QStringLiteral("Line1_0"));

    // Shares its top, 2625 twips, with cmdOK, to the button's left.
    lblDisclaimer = addLabel(this, "lblDisclaimer", Disclaimer, {255, 2625, 3870, 825}, true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Twips::toPixels(4245, 2625, 1260, 345));
    // The default button, so Enter presses OK.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(Twips::toPixels(4260, 3075, 1245, 345));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    // Tab goes from OK to System Info.
    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();
}

frmAbout *frmAbout::showAbout()
{
    // True when no box exists, whether none was ever made or the last one was closed.
    const bool loading = !defaultInstance;
    if (loading)
        defaultInstance = new frmAbout;
    // show, raise and activateWindow also bring a box that is already open to the front.
    defaultInstance->show();
    defaultInstance->raise();
    defaultInstance->activateWindow();
    // Focus goes back to OK only for a fresh box; an open box keeps whichever button had focus.
    if (loading)
        defaultInstance->cmdOK->setFocus();
    return defaultInstance;
}

frmAbout *frmAbout::instance()
{
    return defaultInstance;
}

void frmAbout::reject()
{
    // Esc goes through cmdOK_Click and closes and deletes the box like OK, instead of QDialog's
    // default reject, which only hides it.
    cmdOK->click();
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    // Accepted unconditionally; with WA_DeleteOnClose the box is then deleted.
    event->accept();
}

void frmAbout::cmdOK_Click()
{
    // close rather than accept, so closeEvent runs and the box is destroyed.
    close();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

bool frmAbout::GetKeyValue(Registry::HKEY KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal)
{
    using namespace Registry;

    HKEY hKey = 0;
    // Reading a value needs no right to change the key.
    if (RegOpenKeyExA(KeyRoot, KeyName.toLocal8Bit().constData(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        // Cleared on every false return, so the caller never reads an earlier value after a
        // failure.
        KeyVal.clear();
        return false;
    }
    // From here on the key is closed on every way out of the function.
    const OpenedKey opened(hKey);

    // A 1024-byte buffer. KeyValSize goes in as its capacity and comes back as the number of bytes
    // the value holds.
    QByteArray tmpVal(1024, '\0');
    DWORD KeyValSize = DWORD(tmpVal.size());
    DWORD KeyValType = REG_NONE;
    if (RegQueryValueExA(hKey, SubKeyRef.toLocal8Bit().constData(), nullptr, &KeyValType,
                         reinterpret_cast<BYTE *>(tmpVal.data()), &KeyValSize)
        != ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }

    // Checked before KeyValSize - 1 below, which would otherwise wrap the unsigned count.
    if (KeyValSize == 0)
        throw std::runtime_error("the registry value holds no data");
    // Keeps the count within the buffer so the index below stays in range.
    KeyValSize = qMin(KeyValSize, DWORD(tmpVal.size()));
    // A string stored with its terminating zero loses it here, and so does
    // a number whose most significant byte is zero.
    tmpVal.truncate(tmpVal.at(KeyValSize - 1) == '\0' ? KeyValSize - 1 : KeyValSize);

    // For any other type KeyVal keeps the value it came with, yet the call still returns true.
    switch (KeyValType) {
    case REG_SZ:
        KeyVal = QString::fromLocal8Bit(tmpVal);
        break;
    case REG_DWORD: {
        QString hex = QStringLiteral("&h");
        // Reads the bytes from last to first as two upper-case hex digits each: stored bytes 10 27
        // 00 00 lose their last zero to the step above and come out as "&h002710".
        for (qsizetype i = tmpVal.size() - 1; i >= 0; --i)
            hex += QStringLiteral("%1").arg(uchar(tmpVal.at(i)), 2, 16, QLatin1Char('0')).toUpper();
        KeyVal = hex;
        break;
    }
    default:
        break;
    }
    return true;
}

void frmAbout::StartSysInfo()
{
    // However the tool cannot be found or started, the user sees the one
    // message and nothing of the cause.
    try {
        // True only when a path was found and the launch reported success. A false result or a
        // caught exception falls through to the message.
        if (findAndStartSysInfo())
            return;
    } catch (const std::exception &) {
    }
    MessageHost::current().ask(this, QMessageBox::NoIcon, QString::fromLatin1(Unavailable), QMessageBox::Ok,
                               QMessageBox::Ok);
}

bool frmAbout::findAndStartSysInfo()
{
    using Registry::HKEY_LOCAL_MACHINE;

    QString SysInfoPath;
    // The direct PATH value first; if it can be read, its text is launched as it is.
    if (!GetKeyValue(HKEY_LOCAL_MACHINE, QString::fromLatin1(gREGKEYSYSINFO), QString::fromLatin1(gREGVALSYSINFO),
                     SysInfoPath)) {
        // Reached only when the PATH value could not be read; if this one fails too, there is no
        // path to try.
        if (!GetKeyValue(HKEY_LOCAL_MACHINE, QString::fromLatin1(gREGKEYSYSINFOLOC),
                         QString::fromLatin1(gREGVALSYSINFOLOC), SysInfoPath))
            return false;
        // The folder is taken as written, even when it already ends in '\'.
        if (!DosPath::isNormalFile(SysInfoPath + QString::fromLatin1(SysInfoFile)))
            return false;
        // Appended only after isNormalFile accepts the joined path, so a folder "C:\Tools" gives
        // "C:\Tools\MSINFO32.EXE".
        SysInfoPath += QString::fromLatin1(SysInfoFile);
    }
    // Whatever the launch returns decides whether StartSysInfo shows the message.
    return LaunchHost::current().startProgram(SysInfoPath);
}
