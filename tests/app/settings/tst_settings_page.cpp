// The settings page's state: the exact log lines of its rows, the PIN lock
// entry with and without a PIN, the language dialog's order, and signing
// out: the steps in order, leaving the page meanwhile, and a failing
// sign-out that shows the failure sheet and brings the services back.

#include "api/async/uncaught_error_hook.h"
#include "app/core/preferences.h"
#include "app/l10n/app_locale.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "app/settings/states/settings_choices_state.h"
#include "app/settings/states/settings_page_state.h"
#include "app/settings/states/settings_profile_card_state.h"
#include "tests/support/core_event_log.h"
#include "tests/support/test_registry.h"

#include "app_localizations.h"

#include <QSignalSpy>
#include <QtTest>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

using namespace mervanta;
using mervanta::test::CoreEventLog;

namespace settings_page_test {

// Holds a step until the test lets it go.
class Gate : public QObject {
    Q_OBJECT

signals:
    // The test emits this itself to resume the fake sign-out step. An emission that comes before
    // the step awaits it is lost, so signOut() has to run first.
    void opened();
};

// The lines of the event log since the mark, without their level.
QStringList loggedLines()
{
    // An entry must contain " UI." to be kept, and one with "screen_" is dropped, so the exact
    // comparisons below don't have to list screen entries. The section call cuts all up to the
    // first space: "X UI.settings: a|b|{}" becomes "UI.settings: a|b|{}".
    QStringList lines;
    for (const QString& entry : CoreEventLog::events()) {
        if (entry.contains(QLatin1String(" UI.")) && !entry.contains(QLatin1String("screen_")))
            lines << entry.section(QLatin1Char(' '), 1);
    }
    return lines;
}

// Location of the page on top of one branch, or an empty string when the branch has no page. The
// tests ask for branch 2, where the "/settings" routes land.
QString topOfBranch(AppRouter& router, int branch)
{
    const RoutePage* page = router.branchNavigator(branch)->topPage();
    return page ? page->location() : QString();
}

} // namespace settings_page_test

using namespace settings_page_test;

class TestSettingsPage : public QObject {
    Q_OBJECT

    // What the fake sign-out steps saw, in order.
    QStringList m_steps;
    // Texts given to showFailure, in order. Empty means that no failure sheet was asked for.
    QStringList m_sheets;
    // Made anew by init(), so a wait left over from one test can't be released by the next one's
    // signal.
    std::unique_ptr<Gate> m_gate;
    // Read only after the gate opens, so a test may set it at any time before it emits opened().
    bool m_failSignOut = false;

    // The steps are needed to construct the page, yet teardown wants to ask that page whether it
    // is busy. So the caller passes a pointer that is still null, constructs the page, then fills
    // the pointer in. It is captured by reference and must outlive the teardown step.
    SettingsPageState::SignOutSteps fakeSteps(SettingsPageState*& page)
    {
        SettingsPageState::SignOutSteps steps;
        // Records the busy flag as seen from inside the step: "busy=1" proves that the page was
        // already marked busy when teardown ran. With a null pointer it records "busy=0" instead
        // of crashing.
        steps.teardown = [this, &page](bool) -> QCoro::Task<void> {
            m_steps << QStringLiteral("teardown busy=%1").arg(page && page->busy());
            co_return;
        };
        // Records its start, then stays suspended at the gate, which gives the test time to look
        // at the page in mid sign-out. The captured this is reached through the function object
        // after the wait, so that object has to live until the task ends.
        steps.signOut = [this](bool clearData) -> QCoro::Task<void> {
            m_steps << QStringLiteral("signout clear=%1").arg(clearData);
            co_await qCoro(m_gate.get(), &Gate::opened);
            if (m_failSignOut)
                throw std::runtime_error("core refused");
            // Reached only when the step didn't throw, so "drained" as the last entry marks a
            // sign-out that ran to its end.
            m_steps << QStringLiteral("drained");
        };
        steps.restore = [this]() -> QCoro::Task<void> {
            m_steps << QStringLiteral("restore");
            co_return;
        };
        steps.showFailure = [this](const QString& text) { m_sheets << text; };
        return steps;
    }

private slots:
    void initTestCase() { CoreEventLog::start(); }

    // Qt Test runs this before every test function and every data row, so the two rows of the
    // confirmed sign-out don't see each other's steps. The mark comes last and limits
    // loggedLines() to what the test itself causes.
    void init()
    {
        m_steps.clear();
        m_sheets.clear();
        m_failSignOut = false;
        m_gate = std::make_unique<Gate>();
        CoreEventLog::mark();
    }

    // Five calls, three lines: openUpdate() changes the route without writing a line, and an
    // unknown destination writes nothing either. The comparison covers the whole list, so an extra
    // line fails as surely as a missing one.
    void rowsWriteTheirExactLines()
    {
        Preferences preferences;
        AppRouter router;
        SettingsPageState page(preferences, {});
        page.setRouter(&router);
        router.go(QStringLiteral("/settings"));

        page.navigate(QStringLiteral("advanced_settings"));
        QCOMPARE(topOfBranch(router, 2), QStringLiteral("/settings/advanced"));
        page.themeTapped();
        page.languageTapped();
        page.openUpdate();
        QCOMPARE(topOfBranch(router, 2), QStringLiteral("/settings/update"));
        page.navigate(QStringLiteral("nowhere"));
        QCOMPARE(loggedLines(),
                 (QStringList{QStringLiteral("UI.navigation: settings_nav|settings|{\"destination\":\"advanced_settings\"}"),
                              QStringLiteral("UI.settings: theme_dialog_opened|preferences|{}"),
                              QStringLiteral("UI.settings: language_dialog_opened|settings|{}")}));
    }

    void subPagesOpenTheirRoutes_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("route");
        QTest::newRow("preferences") << "preferences" << "/settings/preferences";
        QTest::newRow("notifications") << "notifications" << "/settings/notifications";
        QTest::newRow("backup") << "backup" << "/settings/backup";
        QTest::newRow("report") << "report" << "/settings/report";
        QTest::newRow("about") << "about" << "/settings/about";
        // "update" has no entry in the destination table, though openUpdate() reaches
        // "/settings/update" by its own way. An empty route is the answer for any name such as
        // this one.
        QTest::newRow("unknown") << "update" << "";
    }
    void subPagesOpenTheirRoutes()
    {
        QFETCH(QString, destination);
        QFETCH(QString, route);
        QCOMPARE(SettingsPageState::destinationRoute(destination), route);
    }

    void pinLockEntry()
    {
        Preferences preferences;
        AppRouter router;
        SettingsPageState page(preferences, {});
        page.setRouter(&router);
        router.go(QStringLiteral("/settings"));

        // No PIN: the PIN lock settings at once.
        page.openPinLock();
        QCOMPARE(topOfBranch(router, 2), QStringLiteral("/settings/pin-lock"));
        // Back to "/settings", so that the second half can tell a page held back by the lock from
        // one left over from the first half.
        router.branchNavigator(2)->pop();

        // A PIN: the lock page first; until it is passed the settings stay
        // where they were.
        preferences.setPinValue(QStringLiteral("stored-form"));
        page.openPinLock();
        RoutePage* lock = router.rootNavigator()->topPage();
        QVERIFY(lock && lock->isLockPage());
        QCOMPARE(topOfBranch(router, 2), QStringLiteral("/settings"));
        // Stands for the user passing the lock page; no PIN is typed here, so the stored value
        // needs no valid form. The settings page may open only after control returns to the event
        // loop, hence the waiting comparison that follows.
        router.unlock(lock);
        QTRY_COMPARE(topOfBranch(router, 2), QStringLiteral("/settings/pin-lock"));
        QVERIFY(!router.hasLockPage());
        // One line for each tap, the same with and without a PIN: the tap is logged, not the
        // opening of the settings.
        QCOMPARE(loggedLines(), (QStringList{QStringLiteral("UI.settings: pin_lock_tapped|security|{}"),
                                             QStringLiteral("UI.settings: pin_lock_tapped|security|{}")}));
    }

    // signOutTapped() only logs, as "sign_out" or "clear_data" by its argument. The steps start
    // with signOut(), which is what a confirmation leads to, so a tap alone must leave the page
    // idle.
    void cancelledSignOutLogsOnlyTheTap()
    {
        Preferences preferences;
        SettingsPageState* pointer = nullptr;
        SettingsPageState page(preferences, fakeSteps(pointer));
        pointer = &page;
        page.signOutTapped(false);
        page.signOutTapped(true);
        QVERIFY(m_steps.isEmpty());
        QVERIFY(!page.busy());
        QCOMPARE(loggedLines(), (QStringList{QStringLiteral("UI.userAction: sign_out|settings|{}"),
                                             QStringLiteral("UI.userAction: clear_data|settings|{}")}));
    }

    void confirmedSignOutRunsItsStepsUnderTheOverlay_data()
    {
        QTest::addColumn<bool>("clearData");
        QTest::newRow("sign out") << false;
        QTest::newRow("sign out and clear data") << true;
    }
    void confirmedSignOutRunsItsStepsUnderTheOverlay()
    {
        QFETCH(bool, clearData);
        Preferences preferences;
        AppRouter router;
        router.go(QStringLiteral("/settings"));
        SettingsPageState* pointer = nullptr;
        SettingsPageState page(preferences, fakeSteps(pointer));
        pointer = &page;
        page.setRouter(&router);

        page.signOut(clearData);
        // No event loop has run yet: teardown finishes without suspending, so signOut() gets as
        // far as the gate before it returns. Both entries can therefore be compared at once,
        // without waiting.
        QVERIFY(page.busy());
        QCOMPARE(m_steps, (QStringList{QStringLiteral("teardown busy=1"),
                                       QStringLiteral("signout clear=%1").arg(clearData)}));
        // The sign-in page comes only after the stream ended.
        QCOMPARE(router.location(), QStringLiteral("/settings"));
        emit m_gate->opened();
        QTRY_VERIFY(!page.busy());
        QCOMPARE(m_steps.last(), QStringLiteral("drained"));
        QCOMPARE(router.location(), QStringLiteral("/sign-in"));
        QVERIFY(m_sheets.isEmpty());
    }

    void leavingThePageMeanwhileNavigatesNowhere()
    {
        Preferences preferences;
        AppRouter router;
        router.go(QStringLiteral("/settings"));
        SettingsPageState* pointer = nullptr;
        // On the heap, so that the test can destroy the page while the sign-out is still
        // suspended.
        auto page = std::make_unique<SettingsPageState>(preferences, fakeSteps(pointer));
        pointer = page.get();
        page->setRouter(&router);
        page->signOut(false);
        QVERIFY(page->busy());
        // The page goes away between "signout" and "drained". The sign-out must still run to its
        // end, but nothing may touch the page or the router afterwards, so the location stays
        // "/settings".
        page.reset();
        pointer = nullptr;
        emit m_gate->opened();
        QTRY_COMPARE(m_steps.last(), QStringLiteral("drained"));
        QCOMPARE(router.location(), QStringLiteral("/settings"));
    }

    void failedSignOutShowsTheSheetAndBringsTheServicesBack()
    {
        QStringList uncaught;
        // Collects what reaches the global hook. The handler refers to the local list, so it is
        // taken out again at the end of the test.
        setUncaughtErrorHandler([&uncaught](std::exception_ptr) { uncaught << QStringLiteral("reported"); });
        Preferences preferences;
        AppRouter router;
        router.go(QStringLiteral("/settings"));
        SettingsPageState* pointer = nullptr;
        SettingsPageState page(preferences, fakeSteps(pointer));
        pointer = &page;
        page.setRouter(&router);
        m_failSignOut = true;

        page.signOut(false);
        emit m_gate->opened();
        // The steps here are teardown, signout, restore: the exception skips "drained", and
        // restore runs in its place. Waiting for the last entry covers the whole failure path.
        QTRY_COMPARE(m_steps.last(), QStringLiteral("restore"));
        QVERIFY(!page.busy());
        // The sheet shows the exception's own text behind a fixed beginning, and exactly one sheet
        // appears.
        QCOMPARE(m_sheets, QStringList{QStringLiteral("An error occurred: core refused")});
        QCOMPARE(router.location(), QStringLiteral("/settings"));
        // The global error hooks hear of it as well.
        QTRY_COMPARE(uncaught, QStringList{QStringLiteral("reported")});
        setUncaughtErrorHandler(nullptr);
    }

    void languageDialogOrder()
    {
        for (const char* code : {"en", "de", "ja"}) {
            const std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations(AppLocale(QString::fromLatin1(code)));
            const QList<LanguageChoice> choices = languageChoices(*texts);
            // One entry for the system language and 32 languages. Together with the set of 32
            // distinct values below, this rules out both a missing and a repeated language.
            QCOMPARE(choices.size(), 33);
            QCOMPARE(choices.front().preference, AppLanguagePreference::system);
            QSet<int> seen;
            QStringList labels;
            // The system entry is pinned to the front and takes no part in the sorting, so it is
            // left out of the labels.
            for (const LanguageChoice& choice : choices.mid(1)) {
                seen.insert(int(choice.preference));
                labels << choice.label;
            }
            QCOMPARE(seen.size(), 32);
            QVERIFY(!seen.contains(int(AppLanguagePreference::system)));
            // Code-unit order, not collation: every neighbour pair compares
            // by UTF-16 code units.
            for (qsizetype i = 1; i < labels.size(); ++i)
                QVERIFY2(!(labels[i] < labels[i - 1]), qPrintable(labels[i - 1] + " / " + labels[i]));
        }
        // The order follows the interface language.
        const auto english = languageChoices(*lookupAppLocalizations(AppLocale(QStringLiteral("en"))));
        const auto german = languageChoices(*lookupAppLocalizations(AppLocale(QStringLiteral("de"))));
        QList<AppLanguagePreference> englishOrder;
        QList<AppLanguagePreference> germanOrder;
        // One index serves both lists; the loop above has shown that the English and the German
        // list each hold 33 entries.
        for (qsizetype i = 0; i < english.size(); ++i) {
            englishOrder << english[i].preference;
            germanOrder << german[i].preference;
        }
        QVERIFY(englishOrder != germanOrder);
    }

    void dialogChoicesSetThePreferences()
    {
        Preferences preferences;
        SettingsChoicesState choices(preferences);
        QSignalSpy language(&choices, &SettingsChoicesState::languageChanged);
        QTemporaryDir folder;
        // Sends the language file into a temporary folder, before the first choice writes it. The
        // folder is removed when the test ends.
        preferences.setLanguageFileFolder(folder.path());

        choices.chooseLanguage(int(AppLanguagePreference::german));
        QCOMPARE(preferences.language(), AppLanguagePreference::german);
        QCOMPARE(language.count(), 1);
        QFile file(preferences.languageFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the language code, not the number of the enum value. Trimming allows for
        // a line end after it.
        QCOMPARE(file.readAll().trimmed(), QByteArray("de"));
        // A number outside the enum must be ignored and leave the earlier choice in place.
        choices.chooseLanguage(99);
        QCOMPARE(preferences.language(), AppLanguagePreference::german);

        QStringList labels;
        for (const QVariant& choice : choices.themeChoices())
            labels << choice.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(labels, (QStringList{"SYSTEM", "LIGHT", "DARK"}));
        QVERIFY(loggedLines().contains(
            QStringLiteral("UI.settings: language_selected|language_selection|{\"language\":\"de\"}")));
    }

    void profileCardNameLine_data()
    {
        QTest::addColumn<QVariant>("displayName");
        QTest::addColumn<QString>("mainAlias");
        QTest::addColumn<QString>("shown");
        QTest::newRow("display name") << QVariant(QStringLiteral("Ann")) << "ann" << "Ann";
        // An invalid QVariant stands for a missing display name and is turned into nullopt below,
        // which is not the same as an empty string.
        QTest::newRow("main alias") << QVariant() << "ann" << "ann";
        QTest::newRow("neither") << QVariant() << "" << "";
    }
    void profileCardNameLine()
    {
        QFETCH(QVariant, displayName);
        QFETCH(QString, mainAlias);
        QFETCH(QString, shown);
        SettingsProfileCardState card;
        QVERIFY(!card.loaded());
        card.onUserContact(displayName.isValid() ? std::optional(displayName.toString()) : std::nullopt, mainAlias);
        card.onAliases(std::nullopt, QStringLiteral("ann@example.org"));
        QVERIFY(card.loaded());
        QCOMPARE(card.name(), shown);
        // Empty in every row, even where an alias is known.
        QCOMPARE(card.handle(), QString());
        QCOMPARE(card.email(), QStringLiteral("ann@example.org"));
    }
};

MERVANTA_TEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
