/*
 * Checks desktopOpensType against a table of association layouts. Each data row lists files to
 * write under a temporary root and whether a program should be found for the type. The test slot
 * writes every file, creating its parent folders, then asks about the type and its alias. It
 * passes the root's config folder as the only config directory and its data folder as the only
 * data directory. Rows change one rule at a time: the cache, user defaults, added and removed
 * associations, hidden or missing program files, and alias matches.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "desktop_handlers.h"

using corvane::app::desktopOpensType;

namespace {

using Files = QMap<QString, QByteArray>;

// A minimal program entry. Rows append lines such as Hidden=true to it, which works because it
// ends with a newline.
const QByteArray kViewer = "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n";
// Associates the type with viewer.desktop through the generated cache. On its own it finds
// nothing, because the program file must also exist.
const QByteArray kCache = "[MIME Cache]\napplication/vnd.google-earth.kmz=viewer.desktop;\n";

}  // namespace

class DesktopHandlersTest : public QObject {
    Q_OBJECT

private slots:
    void findsAProgramByTheAssociationRules_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<bool>("opens");
        // With no files at all, the expected answer is false.
        QTest::newRow("no program at all") << Files{} << false;
        QTest::newRow("an installed program declares the type")
            << Files{{"data/applications/mimeinfo.cache", kCache},
                     {"data/applications/viewer.desktop", kViewer}}
            << true;
        QTest::newRow("the declaring program is not installed")
            << Files{{"data/applications/mimeinfo.cache", kCache}} << false;
        QTest::newRow("the declaring program is hidden")
            << Files{{"data/applications/mimeinfo.cache", kCache},
                     {"data/applications/viewer.desktop", kViewer + "Hidden=true\n"}}
            << false;
        QTest::newRow("another type only")
            << Files{{"data/applications/mimeinfo.cache",
                      "[MIME Cache]\napplication/zip=viewer.desktop;\n"},
                     {"data/applications/viewer.desktop", kViewer}}
            << false;
        QTest::newRow("the user's default")
            << Files{{"config/mimeapps.list",
                      "[Default Applications]\n"
                      "application/vnd.google-earth.kmz=viewer.desktop\n"},
                     {"data/applications/viewer.desktop", kViewer}}
            << true;
        QTest::newRow("an association added beside the programs")
            << Files{{"data/applications/mimeapps.list",
                      "[Added Associations]\napplication/vnd.google-earth.kmz=a.desktop;"
                      "viewer.desktop;\n"},
                     {"data/applications/viewer.desktop", kViewer}}
            << true;
        // Removed Associations in the user's config outweigh the cache entry for the same program,
        // so the answer is false although the program is installed.
        QTest::newRow("the user removed the only association")
            << Files{{"config/mimeapps.list",
                      "[Removed Associations]\n"
                      "application/vnd.google-earth.kmz=viewer.desktop;\n"},
                     {"data/applications/mimeinfo.cache", kCache},
                     {"data/applications/viewer.desktop", kViewer}}
            << false;
        // The cache names only the alias. Since the test passes both names, a match on the alias
        // counts.
        QTest::newRow("an alias of the type")
            << Files{{"data/applications/mimeinfo.cache",
                      "[MIME Cache]\napplication/x-kmz=viewer.desktop;\n"},
                     {"data/applications/viewer.desktop", kViewer}}
            << true;
    }

    void findsAProgramByTheAssociationRules() {
        QFETCH(Files, files);
        QFETCH(bool, opens);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Keys are relative paths such as config/mimeapps.list; mkpath creates config or
        // data/applications before the write.
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            const QString path = root.filePath(file.key());
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.value());
        }
        // Every row asks about the same two type names, so rows differ only in the files written.
        QCOMPARE(desktopOpensType({QStringLiteral("application/vnd.google-earth.kmz"),
                                   QStringLiteral("application/x-kmz")},
                                  {root.filePath(QStringLiteral("config"))},
                                  {root.filePath(QStringLiteral("data"))}),
                 opens);
    }
};

QTEST_MAIN(DesktopHandlersTest)
#include "desktop_handlers_test.moc"
