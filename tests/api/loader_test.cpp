// The search order of the core library: MESSAGING_CORE_DIR (absolute) when it
// holds the file, then the executable's folder, then the system's search by
// plain name, never the working directory. A probe library stands in.

#include "api/errors/library_load_error.h"
#include "api/errors/lookup_error.h"
#include "api/transport/binding_entry_point.h"
#include "api/transport/core_library.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <dlfcn.h>

using namespace mervanta;

namespace {
const QString probeName = QStringLiteral("libapi_loader_probe.so");

// A function rather than a constant, because applicationDirPath needs a running QCoreApplication,
// which does not exist yet when globals are initialised.
QString probeSource()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(probeName);
}
} // namespace

class LoaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFileInfo::exists(probeSource()), qPrintable(probeSource())); }

    // The probe lies in both the override folder and the executable's folder, so the loaded path
    // shows which of the two wins.
    void overrideFolderComesFirst()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(probeSource(), dir.filePath(probeName)));
        const auto library = CoreLibrary::load({dir.path(), QCoreApplication::applicationDirPath(), probeName});
        QCOMPARE(library->loadedPath(), QDir(dir.path()).absoluteFilePath(probeName));
        QVERIFY2(library->debugText().contains(QStringLiteral("MESSAGING_CORE_DIR")), qPrintable(library->debugText()));
        QVERIFY(library->symbol("loader_probe_id") != nullptr);
    }

    void overrideFolderWithoutTheFileFallsBackToTheExecutablesFolder()
    {
        QTemporaryDir empty;
        const auto library = CoreLibrary::load({empty.path(), QCoreApplication::applicationDirPath(), probeName});
        QCOMPARE(library->loadedPath(), probeSource());
        // The path that was tried in vain stays in the debug text, even though loading succeeded
        // elsewhere.
        QVERIFY2(library->debugText().contains(QDir(empty.path()).absoluteFilePath(probeName)),
                 qPrintable(library->debugText()));
    }

    void relativeOverrideIsIgnored()
    {
        QTemporaryDir cwd;
        QDir().mkpath(cwd.filePath(QStringLiteral("lib")));
        // Without this copy the test would prove little: "lib" now resolves to a real file from
        // the working directory, so only the rule about absolute paths keeps it from being loaded.
        QVERIFY(QFile::copy(probeSource(), cwd.filePath(QStringLiteral("lib/") + probeName)));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        const auto library = CoreLibrary::load({QStringLiteral("lib"), QCoreApplication::applicationDirPath(), probeName});
        // The working directory belongs to the whole process. It is restored ahead of the checks
        // because a failing check returns from the slot at once.
        QDir::setCurrent(previous);
        QCOMPARE(library->loadedPath(), probeSource());
        QVERIFY(library->debugText().contains(QStringLiteral("not an absolute path")));
    }

    void plainNameNeverSearchesTheWorkingDirectory()
    {
        QTemporaryDir cwd;
        QTemporaryDir exeDir;
        // A name of its own, since probeName would be found in the executable's folder. With no
        // override and an empty exeDir, only the plain name search is left, and the message
        // checked below shows that it was reached.
        const QString planted = QStringLiteral("libapi_loader_planted.so");
        QVERIFY(QFile::copy(probeSource(), cwd.filePath(planted)));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        try {
            (void)CoreLibrary::load({QString(), exeDir.path(), planted});
            QDir::setCurrent(previous);
            QFAIL("a library planted in the working directory was loaded");
        } catch (const LibraryLoadError& e) {
            QDir::setCurrent(previous);
            QVERIFY2(e.message().contains(QStringLiteral("plain file name")), qPrintable(e.message()));
        }
    }

    // Relies on zlib being installed where the system's loader finds it. The reported path must be
    // the resolved absolute one, not the bare name that was passed in.
    void plainNameUsesTheSystemSearch()
    {
        QTemporaryDir exeDir;
        const auto library = CoreLibrary::load({QString(), exeDir.path(), QStringLiteral("libz.so.1")});
        QVERIFY(library->loadedPath().startsWith(QLatin1Char('/')));
        QVERIFY(!library->loadedPath().startsWith(exeDir.path()));
        QVERIFY(library->debugText().contains(QStringLiteral("plain file name")));
        QVERIFY(library->symbol("zlibVersion") != nullptr);
        QVERIFY_THROWS_EXCEPTION(LookupError, library->symbol("no_such_export"));
    }

    // The probe opens without trouble but lacks api_content_hash, so the failure is a LookupError
    // and not a LibraryLoadError. Its message must also say how the library was found, so that a
    // wrong file can be recognised.
    void missingRuntimeExportExplainsItself()
    {
        try {
            BindingEntryPoint::instance().initialize({QString(), QCoreApplication::applicationDirPath(), probeName});
            QFAIL("a library without api_content_hash was accepted");
        } catch (const LookupError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("api_content_hash")), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("This often means that the core library was not loaded correctly.")));
            QVERIFY(e.message().contains(QStringLiteral("Opened \"%1\" by full path from the executable's folder").arg(probeSource())));
        }
        // The instance is shared by the process, so a failed attempt must not leave it marked as
        // initialised.
        QVERIFY(!BindingEntryPoint::instance().isInitialized());
    }
};

MERVANTA_TEST_GUILESS_MAIN(LoaderTest)
#include "loader_test.moc"
