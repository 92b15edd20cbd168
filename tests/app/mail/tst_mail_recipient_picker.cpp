// The main window's recipient picker over a mail core in memory: the window
// width chooses the dialog or the participant page, a cancelled or
// unchanged pick leaves the field alone, and a changed one keeps addresses
// of no contact and of contacts still selected, then adds people by main
// alias and groups by their members (never the user, never a group, within
// 5 seconds or not at all). Group expansion by id reads the same members.

#include "app/core/manual_clock.h"
#include "app/mail/engine/mail_recipient_picker.h"
#include "app/widgets/participant_list.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/test_registry.h"

#include <QThreadPool>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace mail_picker_test {

Uid uid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QString uidText(int n)
{
    return uid(n).value().toString(QUuid::WithoutBraces);
}

MailDirectoryContact contact(int n, const QString& alias, bool group = false)
{
    return MailDirectoryContact{uid(n), alias.section(QLatin1Char('@'), 0, 0), std::nullopt, alias, {}, group,
                                std::nullopt};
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

// Plays the user: records which picker opened and over what, changes the
// selection as told and confirms or leaves.
class FakePicker final : public MailPickerContext {
public:
    qreal width = 1000;
    QStringList opened;
    QStringList preselected;
    std::function<void(ParticipantList&)> edit;
    bool confirm = true;

    qreal windowWidth() const override { return width; }
    QCoro::Task<bool> showDialog(QPointer<ParticipantList> selection) override
    {
        opened.append(QStringLiteral("dialog"));
        act(*selection);
        co_return confirm;
    }
    QCoro::Task<std::optional<bool>> pushRoute(QPointer<ParticipantList> selection) override
    {
        opened.append(QStringLiteral("page"));
        act(*selection);
        if (!confirm)
            co_return std::nullopt;
        co_return selection->uids() != preselected;
    }

private:
    void act(ParticipantList& selection)
    {
        preselected = selection.uids();
        if (edit)
            edit(selection);
    }
};

QCoro::Task<bool> answer(bool confirmed)
{
    co_return confirmed;
}

} // namespace mail_picker_test

using namespace mail_picker_test;

class MailRecipientPickerTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<FakePicker> m_picker;

    std::optional<QStringList> pick(const QStringList& addresses)
    {
        return test::awaitTask(pickMailRecipients(m_picker, addresses, m_store.get()));
    }

private slots:
    void init()
    {
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->me = MailDirectoryMe{uid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt};
        // Users the session can read: Carol and Dave, a group of five
        // members (the user, Carol, another group, Dave and someone nobody
        // can read) and the group inside it.
        m_core->users.insert(uid(3), contact(3, QStringLiteral("carol@x.org")));
        m_core->users.insert(uid(12), contact(12, QStringLiteral("Dave@x.org")));
        m_core->users.insert(uid(10), contact(10, QStringLiteral("team"), true));
        m_core->users.insert(uid(11), contact(11, QStringLiteral("inner"), true));
        m_core->members.insert(uid(10), {uid(1), uid(3), uid(11), uid(12), uid(13)});
        m_store = std::make_unique<MailStore>();
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        MailDirectory& directory = m_store->directory();
        directory.uidText = [](const Uid& value) { return value.value().toString(QUuid::WithoutBraces); };
        directory.uidFromText = [](const QString& text) -> std::optional<Uid> {
            const QUuid value = QUuid::fromString(text);
            if (value.isNull())
                return std::nullopt;
            return Uid(value);
        };
        m_store->start();
        settle();
        // Bob is a contact; the group is registered as the store's group
        // list gives it.
        const QList<MailDirectoryContact> contacts{contact(2, QStringLiteral("bob@x.org"))};
        m_core->contactStreams.last()->addItem(MailContactSnapshot{
            1, [contacts](int64_t index) { return FakeMailAccess::answer(contacts[index]); }});
        const QList<MailDirectoryContact> groups{contact(10, QStringLiteral("team"), true)};
        m_core->groupStreams.last()->addItem(MailContactSnapshot{
            1, [groups](int64_t index) { return FakeMailAccess::answer(groups[index]); }});
        settle();
        QVERIFY(m_store->directory().contactFor(QStringLiteral("bob@x.org")));
        QVERIFY(m_store->directory().groupFor(uidText(10)));
        m_picker = std::make_shared<FakePicker>();
    }

    void cleanup()
    {
        m_store.reset();
        m_picker.reset();
        settle();
    }

    void theWindowWidthChoosesDialogOrPage_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QString>("opened");
        QTest::newRow("719 px: the page") << qreal(719) << QStringLiteral("page");
        QTest::newRow("720 px: the dialog") << qreal(720) << QStringLiteral("dialog");
    }
    void theWindowWidthChoosesDialogOrPage()
    {
        QFETCH(qreal, width);
        QFETCH(QString, opened);
        m_picker->width = width;
        m_picker->edit = [](ParticipantList& selection) { selection.setSelected(uidText(3), true); };
        const std::optional<QStringList> result = pick({QStringLiteral("Bob@x.org "), QStringLiteral("me@x.org")});
        QCOMPARE(m_picker->opened, QStringList{opened});
        // The contacts of the current addresses are preselected.
        QCOMPARE(m_picker->preselected, QStringList{uidText(2)});
        QCOMPARE(result, std::optional(QStringList{QStringLiteral("Bob@x.org "), QStringLiteral("me@x.org"),
                                                   QStringLiteral("carol@x.org")}));
    }

    void aCancelledOrUnchangedPickLeavesTheField_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("reorder");
        QTest::newRow("dialog cancelled") << qreal(900) << false << false;
        QTest::newRow("page left") << qreal(500) << false << false;
        QTest::newRow("dialog confirmed unchanged") << qreal(900) << true << false;
        QTest::newRow("dialog confirmed in another order") << qreal(900) << true << true;
    }
    void aCancelledOrUnchangedPickLeavesTheField()
    {
        QFETCH(qreal, width);
        QFETCH(bool, confirm);
        QFETCH(bool, reorder);
        m_picker->width = width;
        m_picker->confirm = confirm;
        m_picker->edit = [reorder](ParticipantList& selection) {
            if (reorder)
                selection.setUids({uidText(3), uidText(2)});
        };
        // Carol is registered (one lookup) so that both are preselected.
        m_store->directory().registerContact(contact(3, QStringLiteral("carol@x.org")));
        const QStringList addresses{QStringLiteral("bob@x.org"), QStringLiteral("carol@x.org")};
        QCOMPARE(pick(addresses), std::optional<QStringList>());
        QCOMPARE(m_core->count(QStringLiteral("contactByUid")), 0);
    }

    void aPickKeepsStrangersAndAddsPeopleAndGroupMembers()
    {
        m_picker->edit = [](ParticipantList& selection) {
            selection.setSelected(uidText(2), false);
            selection.setSelected(uidText(10), true);
            selection.setSelected(uidText(3), true);
        };
        const std::optional<QStringList> result =
            pick({QStringLiteral("stranger@y.org"), QStringLiteral("bob@x.org"), QStringLiteral("me@x.org")});
        // Bob was unticked; the user's own address belongs to no contact and
        // stays. The group gives Carol and Dave, not the user, not the inner
        // group and not the member nobody can read; Carol ticked herself
        // comes once.
        QCOMPARE(result, std::optional(QStringList{QStringLiteral("stranger@y.org"), QStringLiteral("me@x.org"),
                                                   QStringLiteral("carol@x.org"), QStringLiteral("Dave@x.org")}));
        // Whoever was added is now known to the directory.
        QVERIFY(m_store->directory().contactFor(QStringLiteral("dave@x.org")));
        QCOMPARE(m_core->count(QStringLiteral("contactByUid ") + uidText(1)), 0);
    }

    void aGroupWhoseMembersDoNotComeAddsNothing()
    {
        m_core->members.remove(uid(10));
        ManualClock clock;
        Clock::install(&clock);
        m_picker->edit = [](ParticipantList& selection) {
            selection.setSelected(uidText(10), true);
            selection.setSelected(uidText(3), true);
        };
        std::optional<std::optional<QStringList>> result;
        auto picking = [](std::shared_ptr<FakePicker> picker, MailStore* store,
                          std::optional<std::optional<QStringList>>& result) -> QCoro::Task<void> {
            result = co_await pickMailRecipients(picker, {}, store);
        }(m_picker, m_store.get(), result);
        settle();
        clock.advance(std::chrono::milliseconds(4999));
        settle();
        QVERIFY(!result);
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(test::spinUntil([&] { return result.has_value(); }));
        Clock::install(nullptr);
        QCOMPARE(*result, std::optional(QStringList{QStringLiteral("carol@x.org")}));
    }

    void theEndOfTheSessionDuringAPickAnswersNothing()
    {
        m_picker->edit = [this](ParticipantList& selection) {
            selection.setSelected(uidText(3), true);
            m_store->teardown();
        };
        QCOMPARE(pick({QStringLiteral("bob@x.org")}), std::optional<QStringList>());
        QCOMPARE(m_core->count(QStringLiteral("contactByUid")), 0);
    }

    void expandingAGroupById()
    {
        const QStringList members = test::awaitTask(m_store->expandGroup(uidText(10)));
        QCOMPARE(members, (QStringList{QStringLiteral("carol@x.org"), QStringLiteral("Dave@x.org")}));
        QCOMPARE(test::awaitTask(m_store->expandGroup(uidText(99))), QStringList());
        QCOMPARE(test::awaitTask(m_store->expandGroup(QStringLiteral("team"))), QStringList());
    }

    // A window picker without a dialog of its own shows the installed one
    // over its window; its own dialog comes first.
    void theInstalledDialogServesWindowPickers()
    {
        QWindow window;
        QList<std::pair<QWindow*, QStringList>> shown;
        installMailPickerDialog([&shown](QPointer<QWindow> over, QPointer<ParticipantList> selection) {
            shown.append({over.data(), selection->uids()});
            return answer(true);
        });
        MailWindowPicker picker(&window, {});
        ParticipantList selection;
        selection.setUids({QStringLiteral("u1")});
        QVERIFY(test::awaitTask(picker.showDialog(&selection)));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).first, &window);
        QCOMPARE(shown.at(0).second, QStringList{QStringLiteral("u1")});

        picker.dialog = [](QPointer<ParticipantList>) { return answer(false); };
        QVERIFY(!test::awaitTask(picker.showDialog(&selection)));
        QCOMPARE(shown.size(), 1);
        installMailPickerDialog({});
    }
};

MERVANTA_TEST_MAIN(MailRecipientPickerTest)
#include "tst_mail_recipient_picker.moc"
