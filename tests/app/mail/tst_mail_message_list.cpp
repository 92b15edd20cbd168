// The message list: the texts of its rows (whom a row shows, the names, the
// "You: " preview), the lazy model's rows and marks and how a new list
// reaches the view, and the list's state over a store on a mail core in
// memory: selecting, opening, filters, sorting and dragging rows.

#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/models/mail_list_rows.h"
#include "app/mail/models/mail_message_list_model.h"
#include "app/mail/workspace/states/mail_message_list_state.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/test_registry.h"

#include "app_localizations_en.h"

#include <QThreadPool>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace mail_message_list_test {

const EmailFolder kInbox{EmailFolder::Inbox{}};
const EmailFolder kOutbox{EmailFolder::Outbox{}};
const EmailFolder kTrash{EmailFolder::Trash{}};

Uid uid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QUuid mailId(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-b000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

QString text(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

const MailListTexts kTexts{QStringLiteral("You"), QStringLiteral("Undisclosed recipients")};

// The user is me@x.org ("Me"); Bob and Carol are contacts.
void fillDirectory(MailDirectory& directory)
{
    directory.uidText = [](const Uid& id) { return text(id.value()); };
    directory.registerMe({uid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt});
    for (const auto& [n, name] : {std::pair{2, QStringLiteral("Bob")}, std::pair{3, QStringLiteral("Carol")}}) {
        MailDirectoryContact contact;
        contact.uid = uid(n);
        contact.display = name;
        contact.mainAlias = name.toLower() + QStringLiteral("@x.org");
        directory.registerContact(contact);
    }
}

MailMessage message(int id, const QString& from, QStringList to, QStringList cc = {}, QStringList bcc = {})
{
    MailMessage value;
    value.id = mailId(id);
    value.from = from;
    value.to = std::move(to);
    value.cc = std::move(cc);
    value.bcc = std::move(bcc);
    value.date = QDateTime(QDate(2026, 3, 1), QTime(10, id % 60), Qt::UTC);
    return value;
}

MailConversation conversationOf(int id, QList<MailMessage> messages, const QString& subject = QStringLiteral("Plans"))
{
    MailConversation row;
    row.id = mailId(1000 + id);
    row.folder = kInbox;
    row.subject = subject;
    row.messages = std::move(messages);
    return row;
}

Email mail(int n, int thread, int sender, QList<int> to, int minute, bool unread = false,
           const EmailFolder& folder = kInbox)
{
    Email value;
    value.id = mailId(n);
    value.threadId = mailId(1000 + thread);
    value.sender = uid(sender);
    for (int recipient : to)
        value.to.append(EmailRecipient{uid(recipient), EmailSentStatus::delivered});
    value.subject = QStringLiteral("subject %1").arg(n);
    value.date = QDateTime(QDate(2026, 3, 1), QTime(10, minute), Qt::UTC);
    value.unread = unread;
    value.folder = folder;
    return value;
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

class MailListRowsTest : public QObject {
    Q_OBJECT

    MailDirectory m_directory;

private slots:
    void initTestCase() { fillDirectory(m_directory); }

    // Whom a row shows and its first line, by who sent the latest mail and
    // who received it.
    void shownPersonAndNames_data()
    {
        QTest::addColumn<MailConversation>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("names");
        const QString me = QStringLiteral("me@x.org");
        const QString bob = QStringLiteral("bob@x.org");
        const QString carol = QStringLiteral("carol@x.org");
        QTest::newRow("received") << conversationOf(1, {message(1, bob, {me})}) << bob << "Bob";
        QTest::newRow("received, Carol in Cc")
            << conversationOf(1, {message(1, bob, {me}, {carol})}) << bob << "Bob, Carol";
        QTest::newRow("sent: the recipients first")
            << conversationOf(1, {message(1, me, {carol, bob})}) << carol << "Carol, Bob";
        QTest::newRow("my reply in Bob's thread")
            << conversationOf(1, {message(1, bob, {me}), message(2, me, {bob})}) << bob << "Bob";
        QTest::newRow("to myself") << conversationOf(1, {message(1, me, {me})}) << me << "You";
        QTest::newRow("myself in Bcc only") << conversationOf(1, {message(1, me, {}, {}, {me})}) << me << "You";
        QTest::newRow("only Bcc recipients")
            << conversationOf(1, {message(1, me, {}, {}, {bob})}) << "undisclosed" << "Undisclosed recipients";
        QTest::newRow("unknown sender")
            << conversationOf(1, {message(1, QStringLiteral("zed@y.org"), {me})}) << "zed@y.org" << "zed@y.org";
    }
    void shownPersonAndNames()
    {
        QFETCH(MailConversation, row);
        QFETCH(QString, shown);
        QFETCH(QString, names);
        QCOMPARE(mailShownPerson(row, m_directory, kTexts).address, shown);
        QCOMPARE(mailRowNames(row, m_directory, kTexts), names);
    }

    // The preview: white space made single spaces, "You: " before the
    // user's own latest mail, nothing while the content is not cached.
    void previews()
    {
        MailContent content;
        content.body = MailDelta().insert(QStringLiteral("Hello\n\n  there\tfriend\n"));
        QCOMPARE(mailPreviewText(content), QStringLiteral("Hello there friend"));
        QCOMPARE(mailPreviewText(std::nullopt), QString());
        // A large body: its first characters only, white space made single
        // spaces across the operations, images left out; a character of two
        // code units at the cut is left out whole.
        MailDelta large = MailDelta().insert(QStringLiteral("  \n"));
        QString expected;
        for (int i = 0; i < 20000; ++i) {
            large.insert(QStringLiteral("word%1\n\n ").arg(i));
            large.insertEmbed(QJsonObject{{"image", "data:image/png;base64,AA"}});
            expected += QStringLiteral("word%1 ").arg(i);
        }
        content.body = large;
        QCOMPARE(mailPreviewText(content), expected.left(mailPreviewLength));
        const QString face = QStringLiteral("\U0001F600");
        content.body = MailDelta().insert(QString(mailPreviewLength - 1, QLatin1Char('a')) + face);
        QCOMPARE(mailPreviewText(content), QString(mailPreviewLength - 1, QLatin1Char('a')));
        content.body = MailDelta().insert(QString(mailPreviewLength - 2, QLatin1Char('a')) + face + face);
        QCOMPARE(mailPreviewText(content), QString(mailPreviewLength - 2, QLatin1Char('a')) + face);
        const MailConversation sent = conversationOf(1, {message(1, QStringLiteral("me@x.org"), {QStringLiteral("bob@x.org")})});
        const MailConversation received = conversationOf(2, {message(2, QStringLiteral("bob@x.org"), {QStringLiteral("me@x.org")})});
        QCOMPARE(mailRowPreview(sent, QStringLiteral("Hi"), m_directory, kTexts), QStringLiteral("You: Hi"));
        QCOMPARE(mailRowPreview(sent, QString(), m_directory, kTexts), QStringLiteral("You: "));
        QCOMPARE(mailRowPreview(received, QStringLiteral("Hi"), m_directory, kTexts), QStringLiteral("Hi"));
    }

    void senderLabels()
    {
        QCOMPARE(mailSenderLabel(QStringLiteral("me@x.org"), m_directory, kTexts.you), QStringLiteral("You"));
        QCOMPARE(mailSenderLabel(QStringLiteral("bob@x.org"), m_directory, kTexts.you),
                 QStringLiteral("Bob <bob@x.org>"));
        // An unknown address is its own name: no repeat.
        QCOMPARE(mailSenderLabel(QStringLiteral("zed@y.org"), m_directory, kTexts.you), QStringLiteral("zed@y.org"));
    }
};

class MailMessageListModelTest : public QObject {
    Q_OBJECT

    MailDirectory m_directory;
    int m_contentReads = 0;

    std::unique_ptr<MailMessageListModel> makeModel()
    {
        auto model = std::make_unique<MailMessageListModel>();
        MailMessageListModel::Source source;
        source.directory = &m_directory;
        source.texts = kTexts;
        source.content = [this](const QUuid&) {
            ++m_contentReads;
            return std::optional<MailContent>();
        };
        source.hasAttachments = [](const MailConversation&) { return false; };
        source.hasDraft = [](const MailConversation&) { return false; };
        source.time = [](const QDateTime& date) { return date.toString(QStringLiteral("HH:mm")); };
        model->setSource(std::move(source));
        return model;
    }

    QStringList rowIds(const MailMessageListModel& model)
    {
        QStringList ids;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex index = model.index(i);
            const QString mail = model.data(index, MailMessageListModel::MailIdRole).toString();
            ids << model.data(index, MailMessageListModel::KeyRole).toString().right(2)
                    + (mail.isEmpty() ? QString() : QLatin1Char('/') + mail.right(2));
        }
        return ids;
    }

private slots:
    void initTestCase() { fillDirectory(m_directory); }

    // An expanded thread is followed by its mails, newest first; single
    // mails and one-mail threads have no expander; the mail opened from
    // its thread row takes the highlight from the thread's row.
    void expandedThreadsAndHighlight()
    {
        auto model = makeModel();
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString me = QStringLiteral("me@x.org");
        const QString bob = QStringLiteral("bob@x.org");
        MailConversation single = conversationOf(2, {message(21, bob, {me})});
        single.anchor = mailId(21);
        const QList<MailConversation> rows{conversationOf(1, {message(11, bob, {me}), message(12, me, {bob})}), single,
                                           conversationOf(3, {message(31, bob, {me})})};
        model->setRows(rows, false);
        QCOMPARE(rowIds(*model), (QStringList{"01", "21", "03"}));
        QCOMPARE(model->data(model->index(0), MailMessageListModel::SlotRole).toInt(), 2);
        QCOMPARE(model->data(model->index(1), MailMessageListModel::SlotRole).toInt(), 0);
        QCOMPARE(model->data(model->index(2), MailMessageListModel::SlotRole).toInt(), 1);

        MailMessageListModel::Marks marks;
        marks.expanded = {rows[0].keyText()};
        marks.openKey = rows[0].keyText();
        model->setMarks(marks);
        QCOMPARE(rowIds(*model), (QStringList{"01", "01/12", "01/11", "21", "03"}));
        QCOMPARE(model->data(model->index(1), MailMessageListModel::NamesRole).toString(), QStringLiteral("You"));
        QCOMPARE(model->data(model->index(2), MailMessageListModel::NamesTooltipRole).toString(),
                 QStringLiteral("Bob <bob@x.org>"));
        const auto highlighted = [&] {
            QList<int> rowsMarked;
            for (int i = 0; i < model->rowCount(); ++i) {
                if (model->data(model->index(i), MailMessageListModel::HighlightedRole).toBool())
                    rowsMarked << i;
            }
            return rowsMarked;
        };
        QCOMPARE(highlighted(), QList<int>{0});
        marks.focused = mailId(11);
        model->setMarks(marks);
        QCOMPARE(highlighted(), QList<int>{2});
        // Collapsed again: the thread's row carries it.
        marks.expanded.clear();
        model->setMarks(marks);
        QCOMPARE(highlighted(), QList<int>{0});
        marks.highlight = false;
        model->setMarks(marks);
        QCOMPARE(highlighted(), QList<int>{});
    }

    // A mail whose content was read refreshes the rows that show it: its
    // conversation's row and, while expanded, its own row, one notice per
    // run of neighbouring rows; after the rows change, the rows now there.
    void readMailsRefreshTheirRows()
    {
        auto model = makeModel();
        const QString me = QStringLiteral("me@x.org");
        const QString bob = QStringLiteral("bob@x.org");
        MailConversation single = conversationOf(2, {message(21, bob, {me})});
        single.anchor = mailId(21);
        const MailConversation thread = conversationOf(1, {message(11, bob, {me}), message(12, me, {bob})});
        const MailConversation other = conversationOf(3, {message(31, bob, {me})});
        model->setRows({thread, single, other}, false);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        const auto refreshed = [&](const QSet<QUuid>& ids) {
            changed.clear();
            model->refreshMails(ids);
            QList<std::pair<int, int>> spans;
            for (const QList<QVariant>& notice : changed)
                spans.append({notice[0].value<QModelIndex>().row(), notice[1].value<QModelIndex>().row()});
            return spans;
        };
        using Spans = QList<std::pair<int, int>>;
        QCOMPARE(refreshed({mailId(12)}), (Spans{{0, 0}}));
        QCOMPARE(refreshed({mailId(99)}), Spans{});

        MailMessageListModel::Marks marks;
        marks.expanded = {thread.keyText()};
        model->setMarks(marks);
        QCOMPARE(rowIds(*model), (QStringList{"01", "01/12", "01/11", "21", "03"}));
        QCOMPARE(refreshed({mailId(12), mailId(31)}), (Spans{{0, 1}, {4, 4}}));
        QCOMPARE(refreshed({mailId(11)}), (Spans{{0, 0}, {2, 2}}));

        model->setRows({other, thread, single}, false);
        QCOMPARE(rowIds(*model), (QStringList{"03", "01", "01/12", "01/11", "21"}));
        QCOMPARE(refreshed({mailId(31), mailId(21)}), (Spans{{0, 0}, {4, 4}}));
        QCOMPARE(refreshed({mailId(11), mailId(12)}), (Spans{{1, 3}}));
    }

    // A new list is applied as the rows that changed: a mail arriving at
    // the top is one inserted row, not a reset; previews are read only for
    // rows that are asked for.
    void newListsAreAppliedAsChanges()
    {
        auto model = makeModel();
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<MailConversation> rows;
        for (int i = 0; i < 100000; ++i)
            rows.append(conversationOf(i + 1, {message(i + 1, QStringLiteral("bob@x.org"), {QStringLiteral("me@x.org")})}));
        m_contentReads = 0;
        model->setRows(rows, false);
        QCOMPARE(model->rowCount(), 100000);
        QCOMPARE(m_contentReads, 0);
        (void)model->data(model->index(5), MailMessageListModel::PreviewRole);
        QCOMPARE(m_contentReads, 1);

        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        rows.prepend(conversationOf(0, {message(0, QStringLiteral("carol@x.org"), {QStringLiteral("me@x.org")})}));
        model->setRows(rows, false);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 0);
        QCOMPARE(inserted[0][2].toInt(), 0);
        rows.removeAt(500);
        model->setRows(rows, false);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][1].toInt(), 500);
        QCOMPARE(model->rowCount(), 100000);
        QCOMPARE(resets.size(), 0);
    }
};

// The list's state over a store whose core lives in memory.
class MailMessageListStateTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<MailMessageListState> m_state;

    MailMessageListState& state() { return *m_state; }

    // Inbox with one mail per row (not grouped): Bob's three mails, the
    // second one unread.
    void listInbox()
    {
        m_store->setGroupByThread(false);
        state().relist();
        m_core->mailLists.last().second->addItem(
            {mail(1, 1, 2, {1}, 1), mail(2, 2, 2, {1}, 2, true), mail(3, 3, 3, {1}, 3)});
        settle();
        state().relist();
    }

    QString keyOf(int n) { return text(mailId(n)); }

private slots:
    void init()
    {
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->me = MailDirectoryMe{uid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt};
        m_core->users.insert(uid(2), MailDirectoryContact{uid(2), "Bob", std::nullopt, "bob@x.org", {}, false, {}});
        m_core->users.insert(uid(3), MailDirectoryContact{uid(3), "Carol", std::nullopt, "carol@x.org", {}, false, {}});
        m_store = std::make_unique<MailStore>();
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        m_store->directory().uidText = [](const Uid& value) { return text(value.value()); };
        m_store->start();
        settle();
        m_state = std::make_unique<MailMessageListState>();
        m_state->setStore(m_store.get());
        m_state->setCatalogue(std::make_shared<AppLocalizationsEn>());
    }

    void cleanup()
    {
        m_state.reset();
        m_store.reset();
        settle();
    }

    void listsTheFolderNewestFirst()
    {
        QVERIFY(state().loading());
        listInbox();
        QVERIFY(!state().loading());
        MailMessageListModel* model = state().model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->keyAt(0), keyOf(3));
        QCOMPARE(model->data(model->index(0), MailMessageListModel::NamesRole).toString(), QStringLiteral("Carol"));
        QVERIFY(model->data(model->index(1), MailMessageListModel::UnreadRole).toBool());
    }

    // A mail's content read for its preview refreshes the rows that show
    // it, not the whole list; under a search, which also looks in the
    // bodies read, it lists the folder again.
    void contentReadRefreshesItsRows()
    {
        for (int n : {1, 2, 3}) {
            const QByteArray html = "<p>Body of mail " + QByteArray::number(n) + (n == 1 ? " about budgets" : "") + "</p>";
            m_core->files.insert(mailId(n), {{QStringLiteral("body.html"), QStringLiteral("text/html"), html}});
        }
        listInbox();
        MailMessageListModel* model = state().model();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QCOMPARE(model->data(model->index(1), MailMessageListModel::PreviewRole).toString(), QString());
        settle();
        QCOMPARE(model->data(model->index(1), MailMessageListModel::PreviewRole).toString(),
                 QStringLiteral("Body of mail 2"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 1);
        QCOMPARE(changed[0][1].value<QModelIndex>().row(), 1);

        state().setSearchText(QStringLiteral("budgets"));
        settle();
        QCOMPARE(model->rowCount(), 0);
        (void)m_store->content(mailId(1));
        settle();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->keyAt(0), keyOf(1));
        QVERIFY(removed.size() > 0);
    }

    // A tap opens with an empty selection and toggles while selecting; a
    // press on a conversation opens its menu unless selecting.
    void tapsOpenOrSelect()
    {
        listInbox();
        QSignalSpy released(&state(), &MailMessageListState::paneReleaseRequested);
        state().tap(1);
        QCOMPARE(state().openKey(), keyOf(2));
        QVERIFY(state().readerShown());
        QCOMPARE(released.size(), 1);
        QVERIFY(!state().press(0));
        state().select(keyOf(3));
        QVERIFY(state().press(2));
        QCOMPARE(state().selection(), (QStringList{keyOf(3), keyOf(1)}));
        state().tap(0);
        QCOMPARE(state().selection(), QStringList{keyOf(1)});
        QCOMPARE(state().openKey(), keyOf(2));
        // Select all / none: all, then none once all are selected.
        state().selectAllNone();
        QCOMPARE(state().selectionCount(), 3);
        QVERIFY(state().selectionUnread());
        state().selectAllNone();
        QCOMPARE(state().selectionCount(), 0);
    }

    // A search that hides selected rows keeps their keys in the count, but
    // the selected conversations are only the listed ones.
    void hiddenSelectedRowsCountButDoNotAct()
    {
        listInbox();
        state().selectAll();
        state().setSearchText(QStringLiteral("subject 2"));
        QCOMPARE(state().model()->rowCount(), 1);
        QCOMPARE(state().selectionCount(), 3);
        QCOMPARE(state().selectedConversations().size(), 1);
        // With only one of three keys listed, select all / none adds.
        state().selectAllNone();
        QCOMPARE(state().selectionCount(), 3);
    }

    // Dragging carries the selection when the row is selected, else the
    // row alone; nothing leaves Outbox; the card names the subject or the
    // count.
    void dragging()
    {
        listInbox();
        state().select(keyOf(1));
        state().select(keyOf(3));
        QCOMPARE(state().dragKeys(1), QStringList{keyOf(2)});
        QCOMPARE(state().dragKeys(2), (QStringList{keyOf(3), keyOf(1)}));
        QCOMPARE(state().dragText({keyOf(2)}), QStringLiteral("subject 2"));
        QCOMPARE(state().dragText({keyOf(1), keyOf(3)}), QStringLiteral("2 messages"));
        state().setFolder(kOutbox);
        QVERIFY(!state().canDrag());
    }

    // A row's avatar shows the registered contact of its person's address
    // (found whatever the address's case), with the fields the contact
    // avatar draws; the user's own address and an address of no contact
    // get none, so their avatar is the plain one.
    void avatarContacts()
    {
        m_store->directory().registerContact(m_core->users.value(uid(3)));
        listInbox();
        MailMessageListModel* model = state().model();
        const QString carol = model->data(model->index(0), MailMessageListModel::PersonRole).toMap()
                                  .value(QStringLiteral("address")).toString();
        QCOMPARE(carol, QStringLiteral("carol@x.org"));
        for (const QString& address : {carol, QStringLiteral("Carol@X.org")}) {
            const QVariant contact = state().avatarContact(address);
            QVERIFY2(contact.isValid(), qPrintable(address));
            const QVariantMap fields = contact.toMap();
            QCOMPARE(fields.value(QStringLiteral("display")).toString(), QStringLiteral("Carol"));
            QCOMPARE(fields.value(QStringLiteral("isGroup")).toBool(), false);
            QCOMPARE(fields.value(QStringLiteral("sendMessageAllowed")).toBool(), true);
        }
        for (const QString& address : {QStringLiteral("me@x.org"), QStringLiteral("ME@x.org"),
                                       QStringLiteral("ann@q.org"), QString()})
            QVERIFY2(!state().avatarContact(address).isValid(), qPrintable(address));
    }

    // Another folder clears the selection, the expansion, the open row and
    // the filters; the search text stays.
    void anotherFolderStartsClean()
    {
        listInbox();
        state().setSearchText(QStringLiteral("plans"));
        state().setAttachmentsOnly(true);
        state().chooseRange(int(MailDateRange::week1));
        state().select(keyOf(1));
        state().toggleExpanded(keyOf(1));
        state().open(keyOf(2), text(mailId(2)));
        QCOMPARE(state().scrollTarget(), text(mailId(2)));
        state().setFolder(kTrash);
        QVERIFY(state().selection().isEmpty());
        QVERIFY(state().expanded().isEmpty());
        QVERIFY(state().openKey().isEmpty());
        QVERIFY(state().scrollTarget().isEmpty());
        QVERIFY(!state().readerShown());
        QVERIFY(!state().attachmentsOnly());
        QCOMPARE(state().dateRange(), -1);
        QCOMPARE(state().searchText(), QStringLiteral("plans"));
        QCOMPARE(state().folderId(), QStringLiteral("trash"));
        QVERIFY(state().trash() && state().archivable() && state().movable());
    }

    // The range chip: choosing the set range clears it; sort keys set their
    // own direction.
    void rangeAndSort()
    {
        state().chooseRange(int(MailDateRange::days3));
        QCOMPARE(state().dateRangeLabelKey(), QStringLiteral("mailRange3Days"));
        state().chooseRange(int(MailDateRange::days3));
        QCOMPARE(state().dateRange(), -1);
        QCOMPARE(state().dateRangeLabelKey(), QStringLiteral("mailSortDate"));
        state().chooseSort(int(MailSort::from));
        QVERIFY(state().sortAscending());
        state().chooseSort(int(MailSort::date));
        QVERIFY(!state().sortAscending());
        QCOMPARE(state().orderLabelKey(int(MailSort::date), false), QStringLiteral("mailSortNewestFirst"));
    }

    void folderIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("inbox") << "inbox" << true;
        QTest::newRow("draft") << "draft" << true;
        QTest::newRow("user folder") << "folder:Work" << true;
        QTest::newRow("user folder named inbox") << "folder:inbox" << true;
        QTest::newRow("unknown") << "spam" << false;
    }
    void folderIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        const std::optional<EmailFolder> folder = MailMessageListState::folderFromId(id);
        QCOMPARE(folder.has_value(), valid);
        if (folder)
            QCOMPARE(MailMessageListState::folderIdOf(*folder), id);
    }
};

} // namespace mail_message_list_test

using mail_message_list_test::MailListRowsTest;
using mail_message_list_test::MailMessageListModelTest;
using mail_message_list_test::MailMessageListStateTest;
MERVANTA_TEST_MAIN(MailListRowsTest)
MERVANTA_TEST_MAIN(MailMessageListModelTest)
MERVANTA_TEST_MAIN(MailMessageListStateTest)
#include "tst_mail_message_list.moc"
