// The feedback page's hand-over to the mail program (its encoding, the
// blank text, a platform without a mail handler) and the about pages: the
// version line, the advanced information rows and the licence list read
// from a bill of materials.

#include "app/settings/states/about_state.h"
#include "app/settings/states/feedback_state.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include "api/async/uncaught_error_hook.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;

namespace about_feedback_test {

// Records what a page asks of its services instead of opening a real mail program. The lambdas
// from services() capture this object's address, so it must outlive, and must not be moved under,
// any page built from it. That is why the tests declare the fakes before the page. handler is read
// at the moment of the call, so a test can change it between two submissions.
struct FeedbackFakes {
    bool handler = true;
    QList<QUrl> opened;
    QStringList results;

    FeedbackState::Services services()
    {
        FeedbackState::Services services;
        services.supportAddress = QStringLiteral("support@mervanta.example");
        services.canOpenMail = [this] { return handler; };
        services.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        // The success flag is folded into the recorded text, so one string comparison checks the
        // flag, the wording and the number of reports together.
        services.showResult = [this](const QString& text, bool success) {
            results << (success ? QStringLiteral("success: ") : QStringLiteral("failure: ")) + text;
        };
        return services;
    }
};

// Returns the path even when the file could not be opened, so such a failure only shows up when
// the caller reads the file. The local QFile closes as the function returns, which flushes the
// data before the caller uses the path.
QString writeSbom(const QTemporaryDir& folder, const QByteArray& json)
{
    const QString path = folder.filePath(QStringLiteral("sbom.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(json);
    return path;
}

} // namespace about_feedback_test

using namespace about_feedback_test;

class TestFeedbackPage : public QObject {
    Q_OBJECT

private slots:
    void encodingAndAddress()
    {
        QCOMPARE(FeedbackState::encodeComponent(QStringLiteral("a b\n&\u00e9")), QStringLiteral("a%20b%0A%26%C3%A9"));
        // These punctuation marks pass unescaped, the same set that JavaScript's
        // encodeURIComponent leaves alone.
        QCOMPARE(FeedbackState::encodeComponent(QStringLiteral("Az09-_.!~*'()")), QStringLiteral("Az09-_.!~*'()"));
        // Each of these has a meaning of its own in a URL or in an escape. Left bare in a body, a
        // # would start the fragment and cut the text short.
        QCOMPARE(FeedbackState::encodeComponent(QStringLiteral("?=#+/%")), QStringLiteral("%3F%3D%23%2B%2F%25"));
        QCOMPARE(FeedbackState::mailtoUri(QStringLiteral("support@mervanta.example"), QStringLiteral("a b")),
                 QStringLiteral("mailto:support@mervanta.example?subject=Feedback%20from%20user&body=a%20b"));
    }

    void handOverOpensTheMailProgram()
    {
        FeedbackFakes fakes;
        FeedbackState page(fakes.services());
        awaitTask(page.runSubmit(QStringLiteral("  a b\n&\u00e9 ")));
        QCOMPARE(fakes.opened.size(), 1);
        // FullyEncoded is needed because the default form of toString() turns %20 back into a
        // space and would not match.
        QCOMPARE(fakes.opened.at(0).toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:support@mervanta.example?subject=Feedback%20from%20user&body=a%20b%0A%26%C3%A9"));
        QCOMPARE(fakes.results, QStringList{QStringLiteral("success: Feedback submitted successfully!")});
        QVERIFY(!page.busy());
    }

    void blankTextAndMissingHandler()
    {
        FeedbackFakes fakes;
        FeedbackState page(fakes.services());
        // Text made of spaces and a newline counts as empty. The page then reports through error()
        // alone: no URL is opened and no result is shown.
        awaitTask(page.runSubmit(QStringLiteral(" \n ")));
        QCOMPARE(page.error(), QStringLiteral("This field cannot be empty"));
        QVERIFY(fakes.opened.isEmpty());
        QVERIFY(fakes.results.isEmpty());

        // The same page is used again on purpose: the second submission must clear the error left
        // by the first. With no mail handler the outcome goes to showResult as a failure, not to
        // error().
        fakes.handler = false;
        awaitTask(page.runSubmit(QStringLiteral("hello")));
        QVERIFY(page.error().isNull());
        QVERIFY(fakes.opened.isEmpty());
        QCOMPARE(fakes.results, QStringList{QStringLiteral("failure: Feedback submitted failed!")});
    }
};

class TestAboutPages : public QObject {
    Q_OBJECT

private slots:
    void versionLineAndAdvancedRows()
    {
        QCOMPARE(AboutState::versionLine(QStringLiteral("v"), QStringLiteral("1.4.2")), QStringLiteral("v1.4.2"));
        QCOMPARE(AdvancedInfoState::cryptoLibraryText(QStringLiteral("OpenSSL 3.0.11 19 Sep 2023")),
                 QStringLiteral(" 3.0.11 19 Sep 2023"));
        // Every "OpenSSL" is cut out wherever it stands, but the spaces around it stay. Hence the
        // trailing space here and the leading one in the case above.
        QCOMPARE(AdvancedInfoState::cryptoLibraryText(QStringLiteral("3.0 OpenSSLOpenSSL")), QStringLiteral("3.0 "));

        AdvancedInfoState::Facts facts{QStringLiteral("desk"), QStringLiteral("Debian 12"), QStringLiteral("1.4.2"),
                                       Versions{}};
        facts.versions.coreVersion = QStringLiteral("9.9");
        facts.versions.cryptoLibraryVersion = QStringLiteral("OpenSSL 3.0.11 19 Sep 2023");
        AdvancedInfoState page(facts);
        QCOMPARE(page.deviceRows().size(), 2);
        const QVariantList rows = page.appRows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(2).toMap().value(QStringLiteral("value")).toString(), QStringLiteral(" 3.0.11 19 Sep 2023"));
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("value")).toString(), QStringLiteral("9.9"));

        // FIPS mode adds a fifth row at the end, so the positions of the first four rows do not
        // depend on it.
        facts.versions.fipsMode = true;
        AdvancedInfoState fips(facts);
        QCOMPARE(fips.appRows().size(), 5);
        QCOMPARE(fips.appRows().last().toMap().value(QStringLiteral("value")).toString(), QStringLiteral("Enabled"));
    }

    void licenceListInFileOrder()
    {
        QTemporaryDir folder;
        LicenseInfoModel model;
        QSignalSpy count(&model, &LicenseInfoModel::countChanged);
        // The list keeps the order of the file; sorting by name would put libsodium23 before
        // libzip4. Keys the model does not use, such as "format" and "extra", do no harm, and an
        // entry with an empty name still takes a row.
        model.setSource(writeSbom(folder, R"({"format": 1, "packages": [
            {"name": "libzip4", "version": "1.7.3-1", "extra": true},
            {"name": "", "version": "2"},
            {"name": "libsodium23", "version": "1.0.18-1"}]})"));
        model.load();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(0), LicenseInfoModel::nameRole).toString(), QStringLiteral("libzip4"));
        // The role returns text ready for display, with its prefix, not the bare version from the
        // file.
        QCOMPARE(model.data(model.index(0), LicenseInfoModel::versionRole).toString(), QStringLiteral("Version: 1.7.3-1"));
        QCOMPARE(model.data(model.index(1), LicenseInfoModel::nameRole).toString(), QStringLiteral("N/A"));
        QCOMPARE(model.data(model.index(2), LicenseInfoModel::nameRole).toString(), QStringLiteral("libsodium23"));
    }

    void badBillsOfMaterialsKeepTheListEmpty_data()
    {
        // The second column, "failures", is the number of errors expected to reach the uncaught
        // error handler. An empty package list is valid input and reports none, although it leaves
        // the model just as empty as a broken file.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("failures");
        QTest::newRow("empty list") << QByteArray(R"({"packages": []})") << 0;
        QTest::newRow("not JSON") << QByteArray("{packages") << 1;
        QTest::newRow("no packages") << QByteArray(R"({"items": []})") << 1;
        // One entry of the wrong type fails the whole file; the list is not filled with the
        // entries that could be read.
        QTest::newRow("version not text") << QByteArray(R"({"packages": [{"name": "a", "version": 2}]})") << 1;
    }
    void badBillsOfMaterialsKeepTheListEmpty()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, failures);
        QTemporaryDir folder;
        int uncaught = 0;
        // The handler holds a reference to a local counter, so it must be removed before this
        // function ends.
        setUncaughtErrorHandler([&uncaught](std::exception_ptr) { ++uncaught; });
        LicenseInfoModel model;
        model.setSource(writeSbom(folder, json));
        model.load();
        // Removed before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the handler pointing at a dead counter. The order also requires load() to have
        // reported its error by the time it returns.
        setUncaughtErrorHandler(nullptr);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(uncaught, failures);
    }

    void builtBillOfMaterialsNamesThePackages()
    {
        // Made at build time next to the program from the linked libraries.
        const QString path = QStringLiteral(MERVANTA_BUILT_SBOM);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // Calls the parser directly, without a model, so the entries carry the raw names and
        // versions.
        const QList<LicenseInfoModel::Entry> entries = LicenseInfoModel::parse(file.readAll());
        QStringList names;
        for (const auto& entry : entries) {
            QVERIFY(!entry.version.isEmpty());
            names << entry.name;
        }
        // filter() matches parts of a name, so "libsodium" also finds a package whose name ends in
        // a version number, such as libsodium23. On failure the message lists the names that were
        // found.
        for (const char* expected : {"libsodium", "libsqlite3", "libqt6core6"})
            QVERIFY2(!names.filter(QLatin1String(expected)).isEmpty(), qPrintable(names.join(u' ')));
        const QString licences = QFileInfo(path).absolutePath() + QStringLiteral("/../licenses/");
        QVERIFY(QFile::exists(licences + names.filter(QStringLiteral("libsodium")).first() + QStringLiteral(".copyright")));
    }
};

MERVANTA_TEST_MAIN(TestFeedbackPage)
MERVANTA_TEST_MAIN(TestAboutPages)
#include "tst_about_feedback.moc"
