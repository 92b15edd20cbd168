/*
 * Drives an AppRouter through go, push, replace, pop and unlock and compares the page stacks it
 * leaves behind. There are two levels of stack: the root navigator holds full-screen pages and a
 * shell page, and the shell stands for the branch navigators, used here as 0 conversations, 1
 * contacts, 2 settings and 3 mail. A location ends up on one level or the other, so many tests
 * check both. Each test gets a fresh router and an empty error list, while the CoreService
 * singleton is shared and has to be reset in between.
 */
#include "app/chats/capture/engine/capture_extras.h"
#include "app/core/core_service.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/media_viewer_extra.h"
#include "app/routing/route_page.h"
#include "tests/support/test_uids.h"
#include "tests/support/test_registry.h"

#include <QJSEngine>
#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// The shell is written as a fixed mark instead of its location, so a root stack compares the same
// whichever branch is showing. A chat open inside the shell gives just "<shell>" here, and the
// chat itself is found in the branch navigator's list.
QStringList locations(const QList<RoutePage*>& pages)
{
    QStringList out;
    for (const RoutePage* page : pages)
        out << (page->kind() == RoutePage::Kind::shell ? QStringLiteral("<shell>") : page->location());
    return out;
}

// Just enough to satisfy a viewer route: the extra has to hold a MediaViewerExtra, and the same
// one-byte value serves the image and video viewers, since building the page does not depend on
// the bytes being real media.
QVariant mediaExtra()
{
    return QVariant::fromValue(MediaViewerExtra{QByteArray("x"), QStringLiteral("a.png"), {}, {}});
}

} // namespace

class TestAppRouter : public QObject {
    Q_OBJECT

    std::unique_ptr<AppRouter> router;
    // Filled by the reporter installed in init, one entry for each reported error, so the tests
    // can tell one report from a repeated one.
    QStringList errors;

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the pages or errors of the one before.
    void init()
    {
        CoreService::instance().resetForTest();
        router = std::make_unique<AppRouter>();
        // The router asks this function whether a path part is an identifier; "not-a-uid" and
        // "xyz" fail it, kUidA and kUidB pass.
        router->setUidCheck(&isTestUid);
        errors.clear();
        router->setErrorReporter([this](const QString& error) { errors << error; });
    }

    void rootLocationsLandOnSplash_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("slash") << "/";
        QTest::newRow("empty") << "";
        QTest::newRow("query") << "/?from=platform";
    }
    // The name is checked beside the location because a router could report "/splash" while the
    // page on top was built from another route.
    void rootLocationsLandOnSplash()
    {
        QFETCH(QString, location);
        router->go(location);
        QCOMPARE(router->location(), QStringLiteral("/splash"));
        QCOMPARE(router->rootNavigator()->topPage()->name(), QStringLiteral("/splash"));
    }

    // A page that fails to build still takes its place on the stack and carries its error text.
    // Here branch 0 holds the good "/conversations" root with the failed chat above it.
    void badIdentifierBuildsErrorPageAndReportsOnce()
    {
        router->go(QStringLiteral("/conversations/not-a-uid"));
        RoutePage* chat = router->branchNavigator(0)->topPage();
        QVERIFY(!chat->error().isEmpty());
        QCOMPARE(errors.size(), 1);
        // The branch root above it built fine.
        QVERIFY(router->branchNavigator(0)->pages().first()->error().isEmpty());
    }

    void brokenExtrasFailTheBuild_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<bool>("fails");
        // The empty inviteCode is deliberate: this map has to build, so an entry that is present
        // but empty counts as text. The two broken maps are copies that each differ from it in the
        // "api" entry alone.
        const QVariantMap complete{{"firstName", "A"}, {"lastName", "B"}, {"api", "https://x"}, {"inviteCode", ""}};
        QVariantMap missing = complete;
        missing.remove(QStringLiteral("api"));
        QVariantMap notText = complete;
        notText.insert(QStringLiteral("api"), 5);
        QTest::newRow("map complete") << "/sign-up-email" << QVariant(complete) << false;
        QTest::newRow("map lacks an entry") << "/sign-up-email" << QVariant(missing) << true;
        QTest::newRow("map entry not text") << "/sign-up-email" << QVariant(notText) << true;
        QTest::newRow("map missing") << "/sign-up-email" << QVariant() << true;
        // The two media routes fail for different reasons: this one has no extra at all, the next
        // has one that holds a string instead of a MediaViewerExtra.
        QTest::newRow("viewer without extra") << "/conversations/" + kUidA + "/media/image" << QVariant() << true;
        QTest::newRow("viewer of another type") << "/mail/media/pdf" << QVariant(QStringLiteral("bytes")) << true;
        QTest::newRow("viewer with extra") << "/mail/media/video" << mediaExtra() << false;
        QTest::newRow("sharing has no screen") << "/sharing" << QVariant() << true;
        QTest::newRow("ringtone has no screen") << "/settings/notifications/ringtone" << QVariant() << true;
        QTest::newRow("camera extra is optional") << "/camera/" + kUidA << QVariant() << false;
        QTest::newRow("unknown location") << "/nowhere" << QVariant() << true;
    }
    void brokenExtrasFailTheBuild()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(bool, fails);
        // Puts the shell at the bottom of the root stack first, which the choice of page below
        // relies on.
        router->go(QStringLiteral("/conversations"));
        router->push(location, extra);
        // The pushed page may be on either level. If the root's top page is also its first, only
        // the shell is there and the page went into the current branch, as the conversation's
        // image viewer does; otherwise it lies above the shell, as "/mail/media/pdf" does.
        const QString error = router->rootNavigator()->topPage() == router->rootNavigator()->pages().first()
                                  ? router->branchNavigator(router->currentBranch())->topPage()->error()
                                  : router->rootNavigator()->topPage()->error();
        QCOMPARE(!error.isEmpty(), fails);
        QCOMPARE(errors.size(), fails ? 1 : 0);
    }

    // The camera and confirmation routes with a contact that is no
    // identifier close instead of showing the error page: a push opens
    // nothing, a go lands on the conversations, a replace takes the
    // replaced page away (and lands on the conversations when it was the
    // only page); nothing is reported as an error.
    void badContactClosesTheCaptureRoutes_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        // A well-formed extra, so the contact in the path is the only thing wrong with the
        // confirmation rows.
        const QVariant confirm = QVariant::fromValue(ConfirmMediaExtra{QStringLiteral("/tmp/p.jpg"), std::nullopt});
        QTest::newRow("camera") << "/camera/xyz" << QVariant();
        QTest::newRow("confirm picture") << "/confirm-image/xyz" << confirm;
        QTest::newRow("confirm video") << "/confirm-video/not-a-uid" << confirm;
    }
    void badContactClosesTheCaptureRoutes()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        const QString chat = QStringLiteral("/conversations/") + kUidA;
        // Starting on a chat rather than the branch root makes a refused push visible: the chat
        // must still be on top afterwards, not "/conversations".
        router->go(chat);
        router->push(location, extra);
        QCOMPARE(locations(router->rootNavigator()->pages()), QStringList{"<shell>"});
        QCOMPARE(router->branchNavigator(0)->topPage()->location(), chat);

        // The root stack is now the shell and a valid camera page. The refused replace drops the
        // camera page and adds nothing, leaving the shell alone.
        router->push(QStringLiteral("/camera/") + kUidA);
        router->replace(location, extra);
        QCOMPARE(locations(router->rootNavigator()->pages()), QStringList{"<shell>"});

        // Unlike the refused push, this does not stay on the chat: branch 0 goes back to its root
        // page.
        router->go(location);
        QCOMPARE(locations(router->rootNavigator()->pages()), QStringList{"<shell>"});
        QCOMPARE(router->branchNavigator(0)->topPage()->location(), QStringLiteral("/conversations"));

        // Going straight to the camera leaves no shell beneath it, so taking the replaced page
        // away would empty the root stack. The router lands on the conversations instead, which
        // brings the shell back.
        router->go(QStringLiteral("/camera/") + kUidA);
        router->replace(location, extra);
        QCOMPARE(locations(router->rootNavigator()->pages()), QStringList{"<shell>"});
        QCOMPARE(router->branchNavigator(0)->topPage()->location(), QStringLiteral("/conversations"));
        QCOMPARE(errors, QStringList{});
    }

    // Replace puts the new route in the top page's place on the root
    // navigator, with its extra.
    void replaceTakesTheTopPagesPlace()
    {
        router->go(QStringLiteral("/conversations/") + kUidA);
        router->push(QStringLiteral("/confirm-video/") + kUidA,
                     QVariant::fromValue(ConfirmMediaExtra{QStringLiteral("/tmp/v.mp4"), std::nullopt}));
        QCOMPARE(locations(router->rootNavigator()->pages()), (QStringList{"<shell>", "/confirm-video/" + kUidA}));
        // The stack stays two pages deep. Checking the extra's type matters because the replaced
        // page carried a ConfirmMediaExtra, and keeping that one would leave the locations looking
        // right.
        router->replace(QStringLiteral("/camera/") + kUidA, QVariant::fromValue(CameraExtra{}));
        QCOMPARE(locations(router->rootNavigator()->pages()), (QStringList{"<shell>", "/camera/" + kUidA}));
        QVERIFY(router->rootNavigator()->topPage()->extra().canConvert<CameraExtra>());
        QCOMPARE(errors, QStringList{});
    }

    // The same kind of viewer opens on different levels: a conversation's inside branch 0, above
    // its chat, and the mail one on the root navigator, covering the shell while branch 3 keeps
    // only "/mail".
    void mediaViewersOpenOnTheirNavigator()
    {
        router->go(QStringLiteral("/conversations/") + kUidA);
        router->push(QStringLiteral("/conversations/") + kUidA + QStringLiteral("/media/image"), mediaExtra());
        QCOMPARE(locations(router->rootNavigator()->pages()), QStringList{"<shell>"});
        QCOMPARE(locations(router->branchNavigator(0)->pages()),
                 (QStringList{"/conversations", "/conversations/" + kUidA, "/conversations/" + kUidA + "/media/image"}));
        // The name is the route's own part of the path, without its parents, whereas location()
        // gives the full path.
        QCOMPARE(router->branchNavigator(0)->topPage()->name(), QStringLiteral("media/image"));

        router->go(QStringLiteral("/mail"));
        router->push(QStringLiteral("/mail/media/image"), mediaExtra());
        QCOMPARE(locations(router->rootNavigator()->pages()), (QStringList{"<shell>", "/mail/media/image"}));
        QCOMPARE(locations(router->branchNavigator(3)->pages()), QStringList{"/mail"});
        QCOMPARE(router->location(), QStringLiteral("/mail/media/image"));
        // The conversations branch kept its pages.
        QCOMPARE(router->branchNavigator(0)->pages().size(), 3);
    }

    // A branch's root page answers the back button itself when it has a
    // handler; a page above it pops first.
    void aRootPageAnswersTheBackButton()
    {
        router->go(QStringLiteral("/mail"));
        QVERIFY(!router->maybePop()); // no handler
        QJSEngine engine;
        // The handler reads this global each time it is called, so the test can change its answer
        // without installing another one. The function belongs to the engine, which therefore has
        // to exist whenever maybePop may call it.
        engine.globalObject().setProperty(QStringLiteral("used"), true);
        RoutePage* mail = router->branchNavigator(3)->topPage();
        mail->setBackHandler(engine.evaluate(QStringLiteral("(function() { return used })")));
        QVERIFY(router->maybePop());
        engine.globalObject().setProperty(QStringLiteral("used"), false);
        // When the handler declines there is nothing left to pop on a root page, so the step is
        // reported as unused.
        QVERIFY(!router->maybePop());
        router->push(QStringLiteral("/mail/media/image"), mediaExtra());
        // With the mail page's handler ready to answer true again, the return value alone would
        // not show who took the step; the root stack below proves that the viewer was popped.
        engine.globalObject().setProperty(QStringLiteral("used"), true);
        QVERIFY(router->maybePop()); // the viewer closes
        QCOMPARE(locations(router->rootNavigator()->pages()), QStringList{"<shell>"});
        QCOMPARE(locations(router->branchNavigator(3)->pages()), QStringList{"/mail"});
    }

    // A page above the root whose handler uses the back step stays (a chat
    // that ends its edit first); once it lets the step go it is popped.
    void aPageAboveTheRootMayKeepItsPlace()
    {
        router->go(QStringLiteral("/conversations/") + kUidA);
        RoutePage* chat = router->branchNavigator(0)->topPage();
        QJSEngine engine;
        engine.globalObject().setProperty(QStringLiteral("used"), true);
        chat->setBackHandler(engine.evaluate(QStringLiteral("(function() { return used })")));
        // True means that the back step was used, not that a page was removed. The first call
        // returns true with the chat still on top, the second returns true because the chat is
        // popped.
        QVERIFY(router->maybePop());
        QCOMPARE(router->branchNavigator(0)->topPage(), chat);
        engine.globalObject().setProperty(QStringLiteral("used"), false);
        QVERIFY(router->maybePop());
        QCOMPARE(locations(router->branchNavigator(0)->pages()), QStringList{"/conversations"});
    }

    // Pages are compared by pointer, since both chats match the same route. A different uid gives
    // a new page over the same branch root; an equal uid keeps the existing page and so whatever
    // state it holds.
    void anotherChatIsANewPage()
    {
        router->go(QStringLiteral("/conversations/") + kUidA);
        RoutePage* root = router->branchNavigator(0)->pages().first();
        RoutePage* first = router->branchNavigator(0)->topPage();
        router->go(QStringLiteral("/conversations/") + kUidB);
        QCOMPARE(router->branchNavigator(0)->pages().first(), root);
        QVERIFY(router->branchNavigator(0)->topPage() != first);
        QCOMPARE(router->branchNavigator(0)->topPage()->parameters().value("uid").toString(), kUidB);
        // Going to the same chat again keeps it.
        RoutePage* second = router->branchNavigator(0)->topPage();
        router->go(QStringLiteral("/conversations/") + kUidB);
        QCOMPARE(router->branchNavigator(0)->topPage(), second);
    }

    // The call test follows the page on top and ends as soon as the call is popped. "/splash" does
    // not count as onboarding although "/licensing" does.
    void locationTests()
    {
        router->go(QStringLiteral("/conversations/") + kUidA);
        router->push(QStringLiteral("/call"));
        QVERIFY(router->isOnCallRoute());
        QVERIFY(!router->isOnOnboardingRoute());
        router->pop();
        QCOMPARE(router->location(), QStringLiteral("/conversations/") + kUidA);
        QVERIFY(!router->isOnCallRoute());

        router->go(QStringLiteral("/licensing"));
        QVERIFY(router->isOnOnboardingRoute());
        router->go(QStringLiteral("/splash"));
        QVERIFY(!router->isOnOnboardingRoute());
    }

    // The core is locked beforehand so that the test can see unlock() clear that flag as well as
    // remove the page. The lock page's name, "pin_lock", is spelled differently from its location,
    // "/pin-lock".
    void lockPageWithoutOperationPopsOnlyItself()
    {
        CoreService::instance().setLocked(true);
        router->go(QStringLiteral("/conversations"));
        router->push(QStringLiteral("/settings"));
        router->push(QStringLiteral("/pin-lock"));
        RoutePage* lock = router->rootNavigator()->topPage();
        QVERIFY(lock->isLockPage());
        QCOMPARE(lock->name(), QStringLiteral("pin_lock"));
        lock->unlock();
        QVERIFY(!CoreService::instance().locked());
        QVERIFY(!router->hasLockPage());
        QCOMPARE(router->location(), QStringLiteral("/settings"));
    }

    void lockPageRunsItsOperationAfterUnlocking()
    {
        router->go(QStringLiteral("/conversations"));
        QStringList seen;
        // The operation travels as the route's extra and records whether the lock page is still
        // there when it runs. A single "unlocked" shows that the page is removed first, so an
        // operation may navigate without meeting the lock. It has run by the time unlock()
        // returns, which is why capturing locals by reference works.
        router->push(QStringLiteral("/pin-lock"), std::function<void()>([&] {
            seen << (router->hasLockPage() ? QStringLiteral("locked") : QStringLiteral("unlocked"));
        }));
        router->rootNavigator()->topPage()->unlock();
        QCOMPARE(seen, QStringList{"unlocked"});
    }

    // The operation may also be a script function, wrapped as a QJSValue. The engine has to
    // outlive the unlock() that calls it.
    void lockPageRunsScriptOperation()
    {
        QJSEngine js;
        js.globalObject().setProperty(QStringLiteral("ran"), false);
        const QJSValue op = js.evaluate(QStringLiteral("(function() { ran = true; })"));
        router->go(QStringLiteral("/conversations"));
        router->push(QStringLiteral("/pin-lock"), QVariant::fromValue(op));
        router->rootNavigator()->topPage()->unlock();
        QVERIFY(js.globalObject().property(QStringLiteral("ran")).toBool());
    }

    // Neither way back may remove the lock: maybePop returns false and pop does nothing while it
    // is on top. Only unlock() takes it away in these tests.
    void backNeverTakesTheLockPage()
    {
        router->go(QStringLiteral("/conversations"));
        router->push(QStringLiteral("/pin-lock"));
        QVERIFY(!router->maybePop());
        router->pop();
        QVERIFY(router->hasLockPage());
        QVERIFY(router->rootNavigator()->topPage()->isLockPage());
        // Back on a page above the lock page works, down to the lock page.
        router->push(QStringLiteral("/call"));
        QVERIFY(router->maybePop());
        QVERIFY(!router->maybePop());
        QVERIFY(router->hasLockPage());
    }

    // Going to a deep location also builds its ancestors, so three pages allow two steps back. The
    // third is refused because the branch root has no handler.
    void backInsideABranch()
    {
        router->go(QStringLiteral("/settings/about/license"));
        QCOMPARE(locations(router->branchNavigator(2)->pages()),
                 (QStringList{"/settings", "/settings/about", "/settings/about/license"}));
        QVERIFY(router->maybePop());
        QCOMPARE(router->location(), QStringLiteral("/settings/about"));
        QVERIFY(router->maybePop());
        QVERIFY(!router->maybePop());
        QCOMPARE(router->location(), QStringLiteral("/settings"));
    }

    void goKeepingOverlaysKeepsLockAndCall()
    {
        router->go(QStringLiteral("/splash"));
        router->push(QStringLiteral("/pin-lock"));
        router->push(QStringLiteral("/call"));
        // Kept as pointers to show that the same page objects survive, not new ones built for the
        // same locations. Only the page at index 0 changes, from the splash page to the shell.
        RoutePage* lock = router->rootNavigator()->pages()[1];
        RoutePage* call = router->rootNavigator()->pages()[2];
        router->goKeepingOverlays(QStringLiteral("/conversations"));
        const QList<RoutePage*> pages = router->rootNavigator()->pages();
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[0]->kind(), RoutePage::Kind::shell);
        QCOMPARE(pages[1], lock);
        QCOMPARE(pages[2], call);
        QVERIFY(router->isOnCallRoute());
        // A plain go replaces everything.
        router->go(QStringLiteral("/contacts"));
        QCOMPARE(router->rootNavigator()->pages().size(), 1);
    }

    // The lock is slipped in at index 1, so a running call stays visible and the lock shows once
    // the call is popped.
    void lockGoesBelowTheCallScreen()
    {
        router->go(QStringLiteral("/conversations"));
        router->push(QStringLiteral("/call"));
        router->pushLockBelowCall({});
        QCOMPARE(locations(router->rootNavigator()->pages()), (QStringList{"<shell>", "/pin-lock", "/call"}));
        QVERIFY(router->isOnCallRoute());
        router->pop();
        QVERIFY(router->rootNavigator()->topPage()->isLockPage());
    }

    // Each branch keeps its own stack across switches: 0 returns to its chat and 1 to
    // "/contacts/add". A branch opened for the first time starts at its root page.
    void branchSwitchKeepsStacks()
    {
        router->go(QStringLiteral("/conversations/") + kUidA);
        router->goBranch(1);
        QCOMPARE(router->location(), QStringLiteral("/contacts"));
        router->push(QStringLiteral("/contacts/add"));
        router->goBranch(0);
        QCOMPARE(router->location(), QStringLiteral("/conversations/") + kUidA);
        router->goBranch(1);
        QCOMPARE(router->location(), QStringLiteral("/contacts/add"));
    }

    // A branch page needs a shell to live in, so pushing one over the splash page adds a shell on
    // top of it. The shell is therefore not bound to be the first root page.
    void pushingABranchLocationWithoutShell()
    {
        router->go(QStringLiteral("/splash"));
        router->push(QStringLiteral("/settings/pin-lock"));
        QCOMPARE(locations(router->rootNavigator()->pages()), (QStringList{"/splash", "<shell>"}));
        QCOMPARE(locations(router->branchNavigator(2)->pages()), (QStringList{"/settings", "/settings/pin-lock"}));
        QCOMPARE(router->currentBranch(), 2);
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestAppRouter)
#include "tst_app_router.moc"
