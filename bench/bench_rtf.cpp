// Times writing and reading the RTF of selections from 1 to 10 MB, directly
// and through the edit control, so that time per megabyte shows whether the
// work grows linearly with the size. Run it on the offscreen platform:
//     QT_QPA_PLATFORM=offscreen build/bench/bench_rtf

#include "platform/RichTextBox.h"
#include "platform/RtfReader.h"
#include "platform/RtfWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// A mix of markup, escapes, line breaks and text beyond ASCII.
QString sampleText(qsizetype size)
{
    const QString line = QStringLiteral("<p class=\"x\">{braces} \\back\\slash\\ café 日本語 \U0001F600\t</p>\r\n");
    QString text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    text.truncate(size);
    return text;
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "  MB   write s    read s    s per MB   SelRTF s  setSelRTF s\n";
    for (const int megabytes : {1, 2, 5, 10}) {
        const QString text = sampleText(qsizetype(megabytes) * 1024 * 1024);
        QString markup;
        QString back;
        const double write = seconds([&] { markup = RtfWriter::write(text, app.font()); });
        const double read = seconds([&] { back = RtfReader::read(markup); });
        if (back != text) {
            out << "round trip failed at " << megabytes << " MB\n";
            return 1;
        }

        RichTextBox from;
        RichTextBox to;
        from.setPlainText(text);
        from.selectAll();
        QString selRtf;
        const double selWrite = seconds([&] { selRtf = from.SelRTF(); });
        const double selRead = seconds([&] { to.setSelRTF(selRtf); });

        out << QString::asprintf("%4d  %8.3f  %8.3f  %10.4f  %9.3f  %11.3f\n", megabytes, write, read,
                                 (write + read) / megabytes, selWrite, selRead);
        out.flush();
    }

    // Markup made of little else than escapes, each run of code-page bytes
    // decoded on its own.
    out << "\n  MB   read s of markup that is mostly escapes\n";
    for (const int megabytes : {1, 10}) {
        QString markup = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 ");
        const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
        markup.reserve(size + 16);
        while (markup.size() < size)
            markup += QLatin1String("x\\'e9\\u8364\\'3f{\\b\\'80}");
        markup += QLatin1Char('}');
        qsizetype characters = 0;
        const double read = seconds([&] { characters = RtfReader::read(markup).size(); });
        out << QString::asprintf("%4d  %8.3f  (%lld characters)\n", megabytes, read, qlonglong(characters));
    }
    return 0;
}
