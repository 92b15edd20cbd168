// The utilities that need the core library running: identifiers' text in
// routes and events written through the event log.

#include "app/services/add_contact.h"
#include "app/utils/directory_helpers.h"
#include "app/attachments/states/export_sheet_controller.h"

#include "api/errors/core_error.h"
#include "tests/support/core_event_log.h"

#include "app_localizations_en.h"
#include "tests/support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// Stands in for the screen that addContact drives, keeping messages and routes in call order so
// that a test can compare whole lists.
class RecordingView : public AddContactView {
public:
    bool isShown() const override { return shown; }
    void showFailure(const QString& message) override { failures << message; }
    void replaceRoute(const QString& location) override { routes << location; }

    bool shown = true;
    QStringList failures;
    QStringList routes;
};

const Uid kContact(QUuid(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}")));

// Builds a resolver that gives a fixed result and, where asked, stores the alias and screen name
// it was called with. The pointers are kept as they are, so the strings they point to must outlive
// the call.
ResolveAndAddContact answering(AddContactResult result, QString* seenAlias = nullptr, QString* seenScreen = nullptr)
{
    // The captures live in the lambda object, not in the coroutine's frame. They are read before
    // any suspension; a co_await placed ahead of them would require the lambda to outlive it.
    return [result, seenAlias, seenScreen](QString alias, const AppLocalizations&,
                                           QString screen) -> QCoro::Task<AddContactResult> {
        if (seenAlias != nullptr) {
            *seenAlias = alias;
        }
        if (seenScreen != nullptr) {
            *seenScreen = screen;
        }
        co_return AddContactResult(result);
    };
}

} // namespace

class WithCoreTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the log is already going when the last one reads it.
    void initTestCase() { CoreEventLog::start(); }

    void addingGoesToTheProfile()
    {
        auto view = std::make_shared<RecordingView>();
        QString alias;
        QString screen;
        const bool added = awaitTask(addContact(view, AppLocalizationsEn(),
                                                answering({AddContactResult::AddContactSuccess{kContact}}, &alias, &screen),
                                                QStringLiteral(" bob ")));
        QVERIFY(added);
        // The alias reaches the resolver with its spaces: addContact does not trim it.
        QCOMPARE(alias, QStringLiteral(" bob "));
        QCOMPARE(screen, QStringLiteral("add_contact"));
        // The expected route uses the same toString() as the identifier, so this checks the path
        // around the identifier, not its text form.
        QCOMPARE(view->routes, QStringList{"/conversations/" + kContact.toString() + "/profile"});
        QVERIFY(view->failures.isEmpty());
    }

    void aClosedScreenStaysWhereItIs()
    {
        auto view = std::make_shared<RecordingView>();
        view->shown = false;
        // The result is still true: success depends on the contact being added, not on the route
        // being changed.
        QVERIFY(awaitTask(addContact(view, AppLocalizationsEn(),
                                     answering({AddContactResult::AddContactSuccess{kContact}}), QStringLiteral("bob"))));
        QVERIFY(view->routes.isEmpty());
    }

    void failuresShowTheirText()
    {
        auto view = std::make_shared<RecordingView>();
        QVERIFY(!awaitTask(addContact(view, AppLocalizationsEn(),
                                      answering({AddContactResult::AddContactFailure{QStringLiteral("Not found")}}),
                                      QStringLiteral("nobody"))));
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // error is then kept in the task and rethrown when awaited, instead of leaving the call
        // itself.
        ResolveAndAddContact throwing = [](QString, const AppLocalizations&, QString) -> QCoro::Task<AddContactResult> {
            throw CoreError(QStringLiteral("offline"));
            co_return AddContactResult{};
        };
        QVERIFY(!awaitTask(addContact(view, AppLocalizationsEn(), throwing, QStringLiteral("bob"))));
        // One view serves both calls, so the list shows a returned failure's message and a thrown
        // error's text arriving the same way, in order.
        QCOMPARE(view->failures, (QStringList{"Not found", "offline"}));
        QVERIFY(view->routes.isEmpty());
    }

    // Without a handler the events reach the core library's log.
    void eventsGoToTheEventLog()
    {
        QTemporaryDir dir;
        // Marked just before the steps under test, because the comparison below takes the events
        // as a complete list and an earlier one would break it.
        CoreEventLog::mark();
        // filePath only joins the names; the folder does not exist yet, so the next call has to
        // create it and log that.
        const QString folder = dir.filePath(QStringLiteral("exports"));
        awaitTask(ensureDirectoryExists(folder));
        ExportSheetController sheets([] { return QString(); });
        sheets.setAttached(true);
        sheets.show(ExportResultState::failure);
        // Order matters as well as content: the directory event comes first. The path is put into
        // the expected JSON unescaped, which works while it holds no quotes or backslashes.
        QCOMPARE(CoreEventLog::events(),
                 (QStringList{QStringLiteral("INFO UI.systemEvent: export_directory_created|unknown|{\"path\":\"%1\"}").arg(folder),
                              "DEBUG UI.media: export_result_shown|export_result|{\"state\":\"failure\",\"multiple\":true}"}));
    }
};

MERVANTA_TEST_GUILESS_MAIN(WithCoreTest)
#include "tst_with_core.moc"
