#include "fuzz/FuzzTargets.h"

#include <QDir>
#include <QtTest>

// Every seed of the fuzz targets, and every input that ever made one of them
// fail, goes through the same function again in the ordinary build.
class tst_FuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

namespace {

using Target = QString (*)(const QByteArray &);

const std::pair<const char *, Target> targets[] = {
    {"rtfreader", FuzzTargets::rtfReader},
    {"registryhive", FuzzTargets::registryHive},
    {"textcodec", FuzzTargets::textCodec},
    {"recoveryjournal", FuzzTargets::recoveryJournal},
};

} // namespace

void tst_FuzzRegressions::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("file");

    for (const auto &[name, function] : targets) {
        int found = 0;
        for (const char *kind : {"corpus", "regressions"}) {
            const QDir folder(QStringLiteral(FUZZ_SOURCE_DIR "/%1/%2").arg(kind, name));
            for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
                QTest::addRow("%s/%s/%s", kind, name, qPrintable(file.fileName()))
                    << QString::fromLatin1(name) << file.filePath();
                ++found;
            }
        }
        // A folder that went missing would make this test pass on nothing.
        if (found == 0)
            qFatal("no inputs for the fuzz target %s", name);
    }
}

void tst_FuzzRegressions::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, file);

    QFile input(file);
    QVERIFY2(input.open(QIODevice::ReadOnly), qPrintable(input.errorString()));
    const QByteArray bytes = input.readAll();
    for (const auto &[name, function] : targets) {
        if (target == QLatin1String(name)) {
            const QString failure = function(bytes);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            return;
        }
    }
    QFAIL("unknown target");
}

QTEST_GUILESS_MAIN(tst_FuzzRegressions)
#include "tst_fuzzregressions.moc"
