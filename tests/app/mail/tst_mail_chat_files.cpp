// Sending chat files by mail over a mail core in memory (the media types
// of the attachments come from the local core library): only stored
// attachments go into the new draft, the attaching dialog follows the
// copying and closes before the mail route opens, a store that does not get
// ready in time and a failure after the draft got its core mail both end
// in the one failure sheet with no draft left behind, and the store is
// stopped exactly once whatever happened.

#include "api/errors/mervanta_error.h"
#include "app/core/manual_clock.h"
#include "app/mail/chat_files/engine/mail_chat_files.h"
#include "app/mail/chat_files/states/mail_attaching_dialog_state.h"
#include "app/mail/engine/mail_store.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/widgets/modal_manager.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/local_accounts.h"
#include "tests/support/test_registry.h"

#include <QThreadPool>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace mail_chat_files_test {

QUuid fileId(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-c000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

Uid userUid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

// A chat attachment in the state the lookup reports.
Attachment storedFile(int n, const QString& name, const QString& type)
{
    Attachment::Stored stored;
    stored.id = fileId(n);
    stored.metadata.name = name;
    stored.metadata.mimetype = Mimetype::create(type);
    stored.metadata.size = 10;
    return Attachment{stored};
}

QCoro::Task<Attachment> answer(Attachment state)
{
    co_return state;
}

QCoro::Task<Attachment> failLookup()
{
    throw MervantaError(QStringLiteral("lookup failed"));
    co_return Attachment{};
}

QCoro::Task<std::optional<QByteArray>> bytesOf(QByteArray bytes)
{
    co_return bytes;
}

// The texts of the result sheets on screen, oldest first.
QStringList sheetTexts()
{
    ModalManager& manager = ModalManager::instance();
    const int role = manager.roleNames().key("text");
    QStringList texts;
    for (int row = 0; row < manager.rowCount(); ++row)
        texts << manager.data(manager.index(row), role).toString();
    return texts;
}

// Runs the events queued so far, and those that work in the thread pool
// (a mail's body is read there) posts when it is done.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

const QString kFailed = QStringLiteral("The file could not be attached. Please try again.");
// The first id the core in memory gives: the draft's mail.
const QString kDraftMail = QStringLiteral("00000000-0000-4000-8000-000000000001");

class MailChatFilesTest : public QObject {
    Q_OBJECT

    test::LocalAccounts m_bindings;
    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<AppRouter> m_router;
    // What the lookup answers per id; an id not here fails the lookup.
    QHash<QUuid, Attachment> m_states;
    QList<QUuid> m_looked;
    QPointer<MailAttachingDialogState> m_dialog;
    // Per file read for the mail: the dialog's progress and whether it is
    // open at that moment.
    QList<std::pair<int, bool>> m_readsSeen;
    // The router's location before the flow.
    QString m_before;

    MailChatFiles::Services services()
    {
        return {m_store.get(),
                [this](QUuid id) {
                    m_looked << id;
                    return m_states.contains(id) ? answer(m_states.value(id)) : failLookup();
                },
                [this](MailAttachingDialogState& dialog, AppRouter* router) {
                    m_dialog = &dialog;
                    return dialog.show(router);
                }};
    }

    void send(const QList<QUuid>& ids)
    {
        test::awaitTask(MailChatFiles::send(ids, m_router.get(), services()), 20000);
    }

    // Draft mails left in the core.
    int draftsInCore() const
    {
        int drafts = 0;
        for (const Email& mail : m_core->mails)
            drafts += mail.draft ? 1 : 0;
        return drafts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bindings.isValid());
        // Media types are the core library's.
        m_bindings.start();
    }

    void init()
    {
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->me = MailDirectoryMe{userUid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt};
        m_store = std::make_unique<MailStore>();
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        m_store->directory().uidText = [](const Uid& value) { return idText(value.value()); };
        m_store->setChatFileReader([this](MailChatFile file) {
            m_readsSeen.append({m_dialog ? m_dialog->progress() : -1, m_dialog && m_dialog->isOpen()});
            return bytesOf(file.name.toUtf8() + "-bytes");
        });
        m_router = std::make_unique<AppRouter>();
        m_router->go(QStringLiteral("/conversations"));
        m_before = m_router->location();
        m_states.clear();
        m_looked.clear();
        m_readsSeen.clear();
        ModalManager::instance().resetForTest();
        ModalManager::instance().setAttached(true);
    }

    void cleanup()
    {
        Clock::install(nullptr);
        m_router.reset();
        m_store.reset();
        settle();
        ModalManager::instance().resetForTest();
    }

    // Only stored attachments go into the mail, each looked up once and in
    // the given order; the draft goes to the workspace and "/mail" opens.
    void onlyStoredAttachmentsGoIntoTheMail()
    {
        m_states.insert(fileId(1), storedFile(1, QStringLiteral("plan.pdf"), QStringLiteral("application/pdf")));
        m_states.insert(fileId(2), Attachment{Attachment::Pending{10, 100}});
        m_states.insert(fileId(3), Attachment{Attachment::Error{QStringLiteral("broken")}});
        m_states.insert(fileId(4), Attachment{Attachment::Absent{}});
        m_states.insert(fileId(5), storedFile(5, QStringLiteral("photo.jpg"), QStringLiteral("image/jpeg")));
        const QList<QUuid> ids{fileId(1), fileId(2), fileId(3), fileId(4), fileId(5)};
        send(ids);

        QCOMPARE(m_looked, ids);
        const std::shared_ptr<MailDraft> draft = m_store->takeRequestedDraft();
        QVERIFY(draft);
        QVERIFY(draft->email);
        QCOMPARE(draft->attachments.size(), 2);
        QCOMPARE(draft->attachments[0].name, QStringLiteral("plan.pdf"));
        QCOMPARE(draft->attachments[0].type, QStringLiteral("application/pdf"));
        QCOMPARE(draft->attachments[1].name, QStringLiteral("photo.jpg"));
        QCOMPARE(draft->attachments[1].type, QStringLiteral("image/jpeg"));
        QCOMPARE(m_core->files.value(*draft->email)[1].bytes, QByteArray("plan.pdf-bytes"));
        QCOMPARE(m_router->location(), QStringLiteral("/mail"));
        QVERIFY(sheetTexts().isEmpty());
        // The flow's start is given back; the workspace starts its own.
        QCOMPARE(m_store->startCount(), 0);
    }

    // With three files the dialog first reads file 1 of 3 over an empty bar,
    // follows the copying file by file and is closed when "/mail" opens.
    void theDialogFollowsTheCopying()
    {
        for (int n = 1; n <= 3; ++n)
            m_states.insert(fileId(n), storedFile(n, QStringLiteral("file%1.txt").arg(n), QStringLiteral("text/plain")));
        std::optional<bool> openAtMail;
        QObject probe;
        connect(m_router.get(), &AppRouter::locationChanged, &probe, [&] {
            if (m_router->location() == QStringLiteral("/mail"))
                openAtMail = m_dialog && m_dialog->isOpen();
        });
        auto flow = MailChatFiles::send({fileId(1), fileId(2), fileId(3)}, m_router.get(), services());
        QVERIFY(m_dialog);
        QCOMPARE(m_dialog->total(), 3);
        QCOMPARE(m_dialog->progress(), 0);
        QCOMPARE(m_dialog->fraction(), 0.0);
        QVERIFY(m_dialog->isOpen());
        QCOMPARE(m_dialog->pageStack(), m_router->rootNavigator());
        test::awaitTask(std::move(flow), 20000);

        QCOMPARE(m_readsSeen, (QList<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}}));
        QCOMPARE(openAtMail, std::optional<bool>(false));
        QCOMPARE(m_store->takeRequestedDraft()->attachments.size(), 3);
    }

    // The store does not get ready within 15 s on the application clock:
    // the failure sheet, no draft, the dialog closed, and the flow's start
    // given back once (a start another user holds stays).
    void aStoreThatIsNotReadyEndsInTheFailureSheet()
    {
        m_states.insert(fileId(1), storedFile(1, QStringLiteral("plan.pdf"), QStringLiteral("application/pdf")));
        // The workspace holds the store; the user's own contact does not
        // come (its own 10 s bound runs on the system clock here).
        m_core->me.reset();
        m_store->start();
        ManualClock clock;
        Clock::install(&clock);
        bool done = false;
        auto flow = [](QCoro::Task<void> task, bool& done) -> QCoro::Task<void> {
            co_await std::move(task);
            done = true;
        }(MailChatFiles::send({fileId(1)}, m_router.get(), services()), done);
        settle();
        QVERIFY(m_dialog && m_dialog->isOpen());
        clock.advance(std::chrono::milliseconds(14999));
        settle();
        QVERIFY(!done);
        QVERIFY(sheetTexts().isEmpty());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(test::spinUntil([&] { return done; }));

        QCOMPARE(sheetTexts(), QStringList{kFailed});
        QVERIFY(!m_dialog);
        QVERIFY(m_looked.isEmpty());
        QCOMPARE(m_core->count(QStringLiteral("create")), 0);
        QVERIFY(!m_store->takeRequestedDraft());
        QCOMPARE(m_router->location(), m_before);
        QCOMPARE(m_store->startCount(), 1);
        test::awaitTask(std::move(flow));
        // The store's start, still waiting for the user's own contact, ends
        // too: nothing of it is left suspended when the test ends.
        QVERIFY(m_core->heldMe);
        m_core->heldMe->close();
        QVERIFY(test::spinUntil([&] { return m_store->ready(); }));
    }

    // A failure after the draft got its core mail removes that mail again
    // (the discard is awaited; its own failure is ignored) and ends in the
    // failure sheet; a failing lookup fails before any draft is made.
    void aFailureLeavesNoDraft_data()
    {
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<bool>("discardFails");
        QTest::newRow("the second file is refused") << false << false;
        QTest::newRow("the second file is refused and the discard fails") << false << true;
        QTest::newRow("a lookup fails") << true << false;
    }
    void aFailureLeavesNoDraft()
    {
        QFETCH(bool, lookupFails);
        QFETCH(bool, discardFails);
        m_states.insert(fileId(1), storedFile(1, QStringLiteral("a.txt"), QStringLiteral("text/plain")));
        if (!lookupFails)
            m_states.insert(fileId(2), storedFile(2, QStringLiteral("b.txt"), QStringLiteral("text/plain")));
        m_core->failing.insert(QStringLiteral("appendPartBytes b.txt"));
        if (discardFails)
            m_core->failing.insert(QStringLiteral("remove ") + kDraftMail);
        send({fileId(1), fileId(2)});

        QCOMPARE(sheetTexts(), QStringList{kFailed});
        QVERIFY(!m_store->takeRequestedDraft());
        QCOMPARE(m_router->location(), m_before);
        QVERIFY(!m_dialog);
        QCOMPARE(m_store->startCount(), 0);
        if (lookupFails) {
            QCOMPARE(m_core->count(QStringLiteral("create")), 0);
            return;
        }
        QCOMPARE(m_core->count(QStringLiteral("remove ") + kDraftMail), 1);
        QCOMPARE(draftsInCore(), discardFails ? 1 : 0);
    }
};

} // namespace mail_chat_files_test

using mail_chat_files_test::MailChatFilesTest;
MERVANTA_TEST_MAIN(MailChatFilesTest)
#include "tst_mail_chat_files.moc"
