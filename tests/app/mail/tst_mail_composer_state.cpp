// The composer's state over a compose link in memory: what it starts with,
// local edits going to the link with the composer as their source, edits
// from another window applied without echo and without losing the caret,
// the reset to the link's body and the resync after an edit that cannot be
// applied, the paste hook (a picture before HTML), busy and the pop-out
// button over a real compose session, dropped files and folders, and the
// toolbar's wheel.

#include "app/core/manual_clock.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/composer/states/mail_composer_state.h"
#include "app/mail/editor/states/mail_toolbar_scroll.h"
#include "app/mail/engine/mail_body_html.h"
#include "app/mail/engine/mail_html_reader.h"
#include "app/mail/engine/mail_store.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_compose_link.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/test_registry.h"

#include <QThreadPool>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeComposeLink;
using mervanta::test::FakeMailAccess;

namespace mail_composer_state_test {

// Runs the events queued so far, and those that work in the thread pool
// (a mail's body is read there) posts when it is done.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

QJsonArray insertAt(int position, const QString& text)
{
    QJsonArray delta;
    if (position > 0)
        delta.append(QJsonObject{{"retain", position}});
    delta.append(QJsonObject{{"insert", text}});
    return delta;
}

QString documentText(const MailDelta& body)
{
    QString text;
    for (const MailDeltaOp& op : body.ops())
        text += op.isEmbed() ? QString(QChar(0xFFFC)) : op.text;
    return text;
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

class MailComposerStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeComposeLink> m_link;
    std::unique_ptr<MailComposerState> m_state;

    MailComposerState& open(MailComposerState::MailComposeLayout layout = MailComposerState::Pane)
    {
        m_state = std::make_unique<MailComposerState>();
        m_state->setLayout(layout);
        m_state->setSession(m_link.get());
        return *m_state;
    }

private slots:
    void init()
    {
        m_link = std::make_unique<FakeComposeLink>();
        m_link->setDraft(QStringLiteral("Hello"), {QStringLiteral("bob@x.org")}, {}, {},
                         QStringLiteral("0123456789abcdefghij"));
    }

    void cleanup()
    {
        m_state.reset();
        m_link.reset();
    }

    // The focus, the shown rows and the title follow the draft.
    void startsFromTheDraft_data()
    {
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");
        QTest::addColumn<QStringList>("bcc");
        QTest::addColumn<bool>("showCc");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("focusTo");
        QTest::addColumn<bool>("ccShown");
        QTest::addColumn<bool>("bccShown");
        QTest::addColumn<QString>("title");
        const QStringList bob{QStringLiteral("bob@x.org")};
        QTest::newRow("reply with To") << bob << QStringList() << QStringList() << false << true << false << false
                                       << false << false << "reply";
        QTest::newRow("new mail") << QStringList() << QStringList() << QStringList() << false << false << false
                                  << true << false << false << "mailNew";
        QTest::newRow("Bcc list, showBcc off") << bob << QStringList() << bob << false << false << true << false
                                               << false << true << "forward";
        QTest::newRow("showCc on, empty Cc") << bob << QStringList() << QStringList() << true << false << false
                                             << false << true << false << "mailNew";
        QTest::newRow("Cc list") << QStringList() << bob << QStringList() << false << true << true << true << true
                                 << false << "forward";
    }

    void startsFromTheDraft()
    {
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        QFETCH(QStringList, bcc);
        QFETCH(bool, showCc);
        QFETCH(bool, reply);
        QFETCH(bool, forward);
        m_link->setDraft(QStringLiteral("Re: plans"), to, cc, bcc);
        m_link->setShow(showCc, false);
        m_link->setKind(reply, forward);
        MailComposerState& state = open();
        QTEST(state.focusTo(), "focusTo");
        QTEST(state.ccShown(), "ccShown");
        QTEST(state.bccShown(), "bccShown");
        QTEST(state.titleKey(), "title");
        QCOMPARE(state.topic(), QStringLiteral("Re: plans"));
        QCOMPARE(state.toController()->text(), to.join(QStringLiteral(", ")));
        QCOMPARE(state.bccController()->text(), bcc.join(QStringLiteral(", ")));
        // Loading the draft is no edit.
        QVERIFY(m_link->fieldEdits.isEmpty());
        QVERIFY(m_link->bodyEdits.isEmpty());
    }

    // Revealing a row shows it and names it the revealed one; the link's
    // own flags and fields are not touched.
    void revealingCcLeavesTheLink()
    {
        MailComposerState& state = open();
        QSignalSpy shown(&state, &MailComposerState::shownChanged);
        state.reveal(MailComposerState::Cc);
        QVERIFY(state.ccShown());
        QVERIFY(!state.bccShown());
        QCOMPARE(state.revealed(), int(MailComposerState::Cc));
        QCOMPARE(shown.count(), 1);
        QVERIFY(!m_link->showCc());
        QVERIFY(m_link->fieldEdits.isEmpty());
    }

    // The subject, the address texts and the body go to the link with the
    // composer as source; what equals the link already is not sent.
    void localEditsReachTheLink()
    {
        MailComposerState& state = open();
        state.setTopic(QStringLiteral("Hello there"));
        QCOMPARE(m_link->fieldEdits.size(), 1);
        QCOMPARE(m_link->fieldEdits.last().topic, QStringLiteral("Hello there"));
        QCOMPARE(m_link->fieldEdits.last().source, static_cast<const void*>(&state));

        state.ccController()->setText(QStringLiteral("a@x.com; b@y.com, "));
        QCOMPARE(m_link->fieldEdits.size(), 2);
        QCOMPARE(m_link->fieldEdits.last().cc, (QStringList{"a@x.com", "b@y.com"}));
        QCOMPARE(m_link->fieldEdits.last().to, QStringList{"bob@x.org"});
        // The same addresses written differently change nothing.
        state.ccController()->setText(QStringLiteral("a@x.com, b@y.com"));
        QCOMPARE(m_link->fieldEdits.size(), 2);

        // A body edit comes back from the link as this composer's own and
        // is not applied a second time.
        state.editor()->setSelectionStart(0);
        state.editor()->setSelectionEnd(0);
        state.editor()->pasteText(QStringLiteral("Hi "));
        QCOMPARE(m_link->bodyEdits.size(), 1);
        QCOMPARE(m_link->bodyEdits.last().source, static_cast<const void*>(&state));
        QCOMPARE(m_link->bodyEdits.last().length, state.editor()->length());
        QCOMPARE(documentText(state.editor()->body()), QStringLiteral("Hi 0123456789abcdefghij\n"));
        QCOMPARE(state.editor()->body().toJson(), m_link->body());
    }

    // Two composers of one link (the main window's and a pop-out's): what
    // is typed in either shows in the other, and neither applies its own
    // echo.
    void twoComposersOfOneLinkStayInStep()
    {
        MailComposerState& first = open();
        MailComposerState second;
        second.setSession(m_link.get());
        first.editor()->setSelectionStart(0);
        first.editor()->setSelectionEnd(0);
        first.editor()->pasteText(QStringLiteral("A"));
        second.editor()->setSelectionStart(3);
        second.editor()->setSelectionEnd(3);
        second.editor()->pasteText(QStringLiteral("B"));
        second.setTopic(QStringLiteral("Both"));
        QCOMPARE(documentText(first.editor()->body()), QStringLiteral("A01B23456789abcdefghij\n"));
        QCOMPARE(first.editor()->body(), second.editor()->body());
        QCOMPARE(first.editor()->body().toJson(), m_link->body());
        QCOMPARE(first.topic(), QStringLiteral("Both"));
        QCOMPARE(m_link->bodyEdits.size(), 2);
        QCOMPARE(m_link->fieldEdits.size(), 1);
        QCOMPARE(m_link->resyncs, 0);
    }

    // Text inserted before the caret by another window moves it; text
    // inserted after it leaves it.
    void remoteInsertKeepsTheCaret_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("caret");
        QTest::newRow("before the caret") << 3 << 15;
        QTest::newRow("after the caret") << 12 << 10;
    }

    void remoteInsertKeepsTheCaret()
    {
        QFETCH(int, at);
        MailComposerState& state = open();
        state.editor()->setSelectionStart(10);
        state.editor()->setSelectionEnd(10);
        m_link->playBody(insertAt(at, QStringLiteral("XXXXX")));
        QTEST(state.editor()->selectionStart(), "caret");
        QTEST(state.editor()->selectionEnd(), "caret");
        QCOMPARE(state.editor()->body().toJson(), m_link->body());
        // Applying it sent nothing back.
        QVERIFY(m_link->bodyEdits.isEmpty());
        QVERIFY(m_link->fieldEdits.isEmpty());
        QVERIFY(!state.applying());
    }

    // When the editor's length after a remote edit is not the length the
    // edit announced, the editor converges on the link's body.
    void lengthDisagreementEndsOnTheLinkBody()
    {
        MailComposerState& state = open();
        state.editor()->setSelectionStart(4);
        state.editor()->setSelectionEnd(4);
        // The link's body has moved on further than the delta says.
        m_link->setBody(QJsonArray{QJsonObject{{"insert", "AB0123456789abcdefghij and more\n"}}});
        m_link->play(MailComposeEdit{FakeComposeLink::elsewhere(), false, insertAt(0, QStringLiteral("AB")), 99,
                                     false});
        QCOMPARE(state.editor()->body().toJson(), m_link->body());
        QCOMPARE(state.editor()->selectionStart(), 6);
        QVERIFY(m_link->bodyEdits.isEmpty());
        QCOMPARE(m_link->resyncs, 0);

        // A reset, also one that names this composer, converges too.
        m_link->setBody(QJsonArray{QJsonObject{{"insert", "Reset\n"}}});
        m_link->play(MailComposeEdit{&state, false, std::nullopt, std::nullopt, true});
        QCOMPARE(state.editor()->body().toJson(), m_link->body());
    }

    // An edit that cannot be applied leaves the editor as it was and asks
    // one resync, after the edit.
    void throwingEditAsksOneResync_data()
    {
        QTest::addColumn<QJsonArray>("delta");
        QTest::newRow("malformed") << QJsonArray{QJsonObject{{"retain", "three"}}};
        QTest::newRow("past the end") << insertAt(500, QStringLiteral("x"));
    }

    void throwingEditAsksOneResync()
    {
        QFETCH(QJsonArray, delta);
        MailComposerState& state = open();
        const MailDelta before = state.editor()->body();
        m_link->play(MailComposeEdit{FakeComposeLink::elsewhere(), false, delta, 30, false});
        QCOMPARE(m_link->resyncs, 0);
        QVERIFY(!state.applying());
        QCOMPARE(state.editor()->body(), before);
        settle();
        QCOMPARE(m_link->resyncs, 1);
    }

    // Another window's fields: the subject and the address texts follow
    // (as remote changes, not sent back); a Cc list shows the Cc row, which
    // stays when the list is cleared again.
    void remoteFieldsShowCcAndKeepIt()
    {
        MailComposerState& state = open();
        QVERIFY(!state.ccShown());
        QList<bool> remoteWhileChanging;
        connect(state.ccController(), &MailAddressController::textChanged, this,
                [&] { remoteWhileChanging << state.ccController()->remote(); });
        m_link->playFields(QStringLiteral("New subject"), {QStringLiteral("bob@x.org")},
                           {QStringLiteral("carol@x.org"), QStringLiteral("dan@x.org")}, {});
        QCOMPARE(state.topic(), QStringLiteral("New subject"));
        QCOMPARE(state.ccController()->text(), QStringLiteral("carol@x.org, dan@x.org"));
        QVERIFY(!state.ccController()->remote());
        QCOMPARE(remoteWhileChanging, QList<bool>{true});
        QVERIFY(state.ccShown());
        QVERIFY(!state.bccShown());
        m_link->playFields(QStringLiteral("New subject"), {QStringLiteral("bob@x.org")}, {}, {});
        QCOMPARE(state.ccController()->text(), QString());
        QVERIFY(state.ccShown());
        QVERIFY(m_link->fieldEdits.isEmpty());
    }

    // The paste hook: a clipboard picture goes in and the HTML beside it is
    // left; HTML alone replaces the selection, the caret after it; neither
    // leaves the paste to the editor.
    void pasteTakesThePictureBeforeHtml()
    {
        MailComposerState& state = open();
        state.clipboardImage = [] { return MailImageRecord{pngBytes(8, 8), QStringLiteral("PNG")}; };
        state.clipboardHtml = [] { return QStringLiteral("<p>from a page</p>"); };
        state.editor()->setSelectionStart(2);
        state.editor()->setSelectionEnd(2);
        QVERIFY(test::awaitTask(state.paste()));
        const QString text = documentText(state.editor()->body());
        QCOMPARE(text.count(QChar(0xFFFC)), 1);
        QVERIFY(!text.contains(QStringLiteral("from a page")));
        QVERIFY(QJsonDocument(state.editor()->body().toJson()).toJson().contains("data:image/png;base64,"));
        QVERIFY(!state.inserting());
        // The picture cleared what the line showed before.
        QCOMPARE(m_link->errors, (QList<std::optional<MailComposeError>>{std::nullopt}));
        QCOMPARE(state.editor()->body().toJson(), m_link->body());
    }

    void pastedHtmlLeavesTheCaretAfterIt()
    {
        MailComposerState& state = open();
        const QString html = QStringLiteral("<p>one</p><p>two</p><p>three</p>");
        state.clipboardImage = [] { return std::nullopt; };
        state.clipboardHtml = [html] { return html; };
        state.editor()->setSelectionStart(0);
        state.editor()->setSelectionEnd(10);
        QVERIFY(test::awaitTask(state.paste()));
        const qsizetype pasted = MailDelta::fromJson(mailPastedBody(html))->length();
        QCOMPARE(state.editor()->selectionStart(), int(pasted));
        QCOMPARE(state.editor()->selectionEnd(), int(pasted));
        const QString text = documentText(state.editor()->body());
        QVERIFY2(text.startsWith(QStringLiteral("one\ntwo\nthree")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("abcdefghij\n")));
        QVERIFY(!text.contains(QStringLiteral("0123")));
        // The caret stands right after the third paragraph's text.
        QVERIFY(text.lastIndexOf(QStringLiteral("three")) + 5 <= pasted);
        QCOMPARE(m_link->bodyEdits.size(), 1);

        state.clipboardHtml = [] { return QString(); };
        QVERIFY(!test::awaitTask(state.paste()));
        QCOMPARE(m_link->bodyEdits.size(), 1);
    }

    // A picture over the limit is refused with imageLimit and the later
    // pictures are skipped; an unreadable file alone gives attachFailed.
    void insertingPicturesReportsTheLastError()
    {
        MailComposerState& state = open();
        test::awaitTask(state.insertImages({std::nullopt, MailImageRecord{pngBytes(4, 4), QStringLiteral("png")}}));
        QCOMPARE(m_link->errors.last(), std::optional(MailComposeError::attachFailed));
        QCOMPARE(documentText(state.editor()->body()).count(QChar(0xFFFC)), 1);

        const QByteArray huge(mailImageLimit, 'x');
        test::awaitTask(state.insertImages({MailImageRecord{huge, QStringLiteral("gif")},
                                            MailImageRecord{pngBytes(4, 4), QStringLiteral("png")}}));
        QCOMPARE(m_link->errors.last(), std::optional(MailComposeError::imageLimit));
        QCOMPARE(documentText(state.editor()->body()).count(QChar(0xFFFC)), 1);
        QVERIFY(!state.inserting());
    }

    // Busy stops send, attach, discard and chip removal; close still acts.
    void busyHoldsTheActionsButClose()
    {
        MailComposerState& state = open();
        m_link->setAttachments({MailAttachment{QStringLiteral("C:\\docs\\plan.pdf"), QStringLiteral("application/pdf"),
                                               {}, 0, 2048}});
        QCOMPARE(state.attachments().first().toMap().value("name").toString(), QStringLiteral("plan.pdf"));
        m_link->sendAnswer = Completer<bool>::create();
        state.send(QStringLiteral("(No subject)"));
        QVERIFY(state.busy());
        QCOMPARE(m_link->sends, QStringList{"(No subject)"});
        state.send(QStringLiteral("(No subject)"));
        state.discard();
        state.removeAttachment(0);
        state.attachFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))});
        state.setDragOver(true);
        QCOMPARE(m_link->sends.size(), 1);
        QCOMPARE(m_link->discards, 0);
        QVERIFY(m_link->removed.isEmpty());
        QVERIFY(m_link->attached.isEmpty());
        QVERIFY(!state.dragOver());
        state.close();
        QCOMPARE(m_link->closes, 1);
        m_link->sendAnswer->complete(false);
        settle();
        QVERIFY(!state.busy());
    }

    // Two files and a folder dropped: three paths attached in drop order,
    // the folder as a ZIP file that is gone afterwards; a missing path is
    // logged and skipped.
    void droppedFilesAndFolderAreAttached()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("a.txt"));
        const QString second = dir.filePath(QStringLiteral("b.txt"));
        const QString folder = dir.filePath(QStringLiteral("photos"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& path : {first, second, folder + QStringLiteral("/p.txt")}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content");
        }
        const QString missing = dir.filePath(QStringLiteral("gone.txt"));
        MailComposerState& state = open();
        test::awaitTask(state.drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(folder),
                                    QUrl::fromLocalFile(missing), QUrl::fromLocalFile(second)}));
        QCOMPARE(m_link->attached.size(), 1);
        const QStringList paths = m_link->attached.first();
        QCOMPARE(paths.size(), 3);
        QCOMPARE(paths.at(0), first);
        QVERIFY(paths.at(1).endsWith(QStringLiteral("/photos.zip")));
        QCOMPARE(paths.at(2), second);
        QVERIFY(!QFileInfo::exists(paths.at(1)));
        QCOMPARE(m_link->logged.size(), 1);
        QCOMPARE(m_link->logged.first().first, QStringLiteral("drop_file_missing"));
        QCOMPARE(m_link->logged.first().second, missing);
    }

    // A cancelled pick leaves the field; a pick sets it.
    void pickerSetsTheFieldUnlessCancelled()
    {
        MailComposerState& state = open();
        test::awaitTask(state.pickFor(MailComposerState::To, nullptr));
        QCOMPARE(m_link->picked, QList<QStringList>{QStringList{"bob@x.org"}});
        QCOMPARE(state.toController()->text(), QStringLiteral("bob@x.org"));
        m_link->pickAnswer = QStringList{QStringLiteral("bob@x.org"), QStringLiteral("eve@x.org")};
        test::awaitTask(state.pickFor(MailComposerState::To, nullptr));
        QCOMPARE(state.toController()->text(), QStringLiteral("bob@x.org, eve@x.org"));
        QCOMPARE(m_link->fieldEdits.last().to, (QStringList{"bob@x.org", "eve@x.org"}));
    }

    // The toolbar takes a vertical turn only when it has something to
    // scroll, and stays within its ends.
    void toolbarWheel_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("maximum");
        QTest::addColumn<qreal>("delta");
        QTest::addColumn<bool>("claimed");
        QTest::addColumn<qreal>("result");
        QTest::newRow("fits") << 0.0 << 0.0 << 50.0 << false << 0.0;
        QTest::newRow("fits exactly, wider content") << 0.0 << -20.0 << 50.0 << false << 0.0;
        QTest::newRow("no vertical part") << 10.0 << 200.0 << 0.0 << false << 0.0;
        QTest::newRow("down moves right") << 10.0 << 200.0 << 50.0 << true << 60.0;
        QTest::newRow("up moves left") << 100.0 << 200.0 << -30.0 << true << 70.0;
        QTest::newRow("clamped at the end") << 180.0 << 200.0 << 50.0 << true << 200.0;
        QTest::newRow("clamped at the start") << 20.0 << 200.0 << -50.0 << true << 0.0;
    }

    void toolbarWheel()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, maximum);
        QFETCH(qreal, delta);
        QFETCH(bool, claimed);
        const std::optional<qreal> moved = mailToolbarWheelOffset(offset, 0, maximum, delta);
        QCOMPARE(moved.has_value(), claimed);
        if (claimed)
            QTEST(*moved, "result");
        // A notch of the wheel towards the user scrolls down.
        QVERIFY(mailWheelDistance(QPoint(0, -120), QPoint()) > 0);
        QCOMPARE(mailWheelDistance(QPoint(0, -120), QPoint(0, 7)), -7.0);
    }
};

// The composer over a real compose session: the pop-out button is there
// outside the window layout only, and the session counts the composer as
// its view while it exists.
class MailComposerSessionTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;

private slots:
    void init()
    {
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->me = MailDirectoryMe{Uid(QUuid::createUuid()), QStringLiteral("me@x.org"), QStringLiteral("Me"),
                                     std::nullopt};
        m_store = std::make_unique<MailStore>();
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        m_store->start();
        settle();
    }

    void cleanup()
    {
        (void)MailComposeSession::closeAllForSignOut(true);
        settle();
        m_store.reset();
        settle();
    }

    void popOutOnlyForASessionOutsideItsWindow_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("popOut");
        QTest::newRow("session, pane") << int(MailComposerState::Pane) << true << true;
        QTest::newRow("session, inline") << int(MailComposerState::Inline) << true << true;
        QTest::newRow("session, window") << int(MailComposerState::Window) << true << false;
        QTest::newRow("remote, pane") << int(MailComposerState::Pane) << false << false;
    }

    void popOutOnlyForASessionOutsideItsWindow()
    {
        QFETCH(int, layout);
        QFETCH(bool, session);
        auto draft = std::make_shared<MailDraft>();
        auto* compose = new MailComposeSession(draft, {}, *m_store);
        FakeComposeLink remote;
        MailComposeLink* link = session ? static_cast<MailComposeLink*>(compose) : &remote;
        {
            MailComposerState state;
            state.setLayout(MailComposerState::MailComposeLayout(layout));
            state.setSession(link);
            QTEST(state.canPopOut(), "popOut");
            QCOMPARE(compose->views(), session ? 1 : 0);
        }
        QCOMPARE(compose->views(), 0);
        compose->close(false);
        settle();
    }

    // The composer's edits reach the session as deltas, which it composes
    // into the body it holds; the body the store keeps, at the autosave and
    // at close, is the editor's document after each kind of edit.
    void theStoredBodyIsTheEditorsDocument_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("keystroke after a paste") << QStringList{"type", "paste", "type"};
        QTest::newRow("undo") << QStringList{"type", "bold", "type", "undo"};
        QTest::newRow("pop-out edit") << QStringList{"type", "window", "type"};
        QTest::newRow("keystroke after an autosave") << QStringList{"type", "autosave", "type"};
    }
    void theStoredBodyIsTheEditorsDocument()
    {
        QFETCH(QStringList, steps);
        auto draft = std::make_shared<MailDraft>();
        draft->recipients = QStringList{QStringLiteral("bob@x.org")};
        draft->body = QJsonArray{QJsonObject{{"insert", "Dear Bob,\n"}},
                                 QJsonObject{{"insert", "see you\n"}, {"attributes", QJsonObject{{"list", "bullet"}}}}};
        const QJsonArray initial = MailDelta::fromJson(draft->body)->toJson();
        auto* session = new MailComposeSession(draft, {}, *m_store);
        MailComposerState composer;
        composer.setSession(session);
        MailEditorState& editor = *composer.editor();
        const auto caretAt = [&editor](int position) {
            editor.setSelectionStart(position);
            editor.setSelectionEnd(position);
        };
        int typed = 0;
        for (const QString& step : steps) {
            if (step == QLatin1String("type")) {
                caretAt(5 + typed);
                editor.pasteText(QStringLiteral("k"));
                ++typed;
            } else if (step == QLatin1String("paste")) {
                composer.clipboardImage = [] { return std::nullopt; };
                composer.clipboardHtml = [] { return QStringLiteral("<p>one <b>two</b></p><ul><li>three</li></ul>"); };
                caretAt(3);
                QVERIFY(test::awaitTask(composer.paste()));
            } else if (step == QLatin1String("bold")) {
                editor.setSelectionStart(0);
                editor.setSelectionEnd(4);
                editor.setAttribute(QStringLiteral("bold"), true);
            } else if (step == QLatin1String("undo")) {
                editor.undo();
            } else if (step == QLatin1String("window")) {
                const QJsonArray change{QJsonObject{{"retain", 2}}, QJsonObject{{"delete", 2}},
                                        QJsonObject{{"insert", "from the window"}}};
                const int length = int(editor.body().length()) + 13;
                (void)test::awaitTask(session->handleWindowRequest(
                    QStringLiteral("delta"),
                    QVariantMap{{"delta", QString::fromUtf8(QJsonDocument(change).toJson())}, {"length", length}}));
                QCOMPARE(editor.length(), length);
            } else if (step == QLatin1String("autosave")) {
                QVERIFY(test::spinUntil([&] { return session->saved() && !session->autosavePending(); }, 10000));
            }
            QCOMPARE(session->body(), editor.body().toJson());
        }
        const QJsonArray written = editor.body().toJson();
        QVERIFY(written != initial);
        session->close(false);
        const QByteArray expected = mailBodyHtml(written, session->format()).toUtf8();
        const auto stored = [this] {
            for (const auto& parts : std::as_const(m_core->files)) {
                if (!parts.isEmpty())
                    return parts.first().bytes;
            }
            return QByteArray();
        };
        QVERIFY(test::spinUntil([&] { return stored() == expected; }, 10000));
        QCOMPARE(draft->body, written);
        settle();
    }
};

} // namespace mail_composer_state_test

using mail_composer_state_test::MailComposerSessionTest;
using mail_composer_state_test::MailComposerStateTest;

MERVANTA_TEST_MAIN(MailComposerStateTest)
MERVANTA_TEST_MAIN(MailComposerSessionTest)
#include "tst_mail_composer_state.moc"
