#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/window_items.h"
#include "tests/support/host/x_display.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

// A mail's attachments in the real root view and services, as a new user
// meets them: Ann mails Ben a picture and a text file (a helper acting on
// her profile while her program runs); Ben opens the mail page, the mail,
// then the picture, which shows in the image viewer, goes back with Escape
// and opens the text file: the export warning asks, he confirms, and the
// file lands in his export folder (Downloads in his home) byte for byte.
// Both run the window program (MERVANTA_EXECUTABLE), which tells where its
// items stand; the pointer and the keyboard are xdotool's.

namespace {

// One item as the window program reports it.
using Seen = SeenItem;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kSubject = QStringLiteral("Lagoon plans");

} // namespace

class TestHostMailAttachmentsE2e : public TwoUserTest {
    Q_OBJECT

    // The visible items of `app` called `name`, as its window shows them now.
    static QList<Seen> find(HostProcess& app, const QString& name, const QStringList& properties = {})
    {
        return WindowItems(app).find(name, properties);
    }

    // The first item called `name` whose text contains `text`, once it
    // stands still (the same place twice in a row), within `ms`.
    std::optional<Seen> waitFor(HostProcess& app, const QString& name, const QString& text, int ms = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        std::optional<QRectF> last;
        do {
            for (const Seen& item : find(app, name)) {
                if (!item.text().contains(text) || item.rect.isEmpty())
                    continue;
                if (last && *last == item.rect)
                    return item;
                last = item.rect;
                break;
            }
            QTest::qWait(150);
        } while (waited.elapsed() < scaledWait(ms));
        qWarning("no still %s with \"%s\"", qPrintable(name), qPrintable(text));
        return std::nullopt;
    }

private slots:
    void aPictureOpensAndATextFileIsExported()
    {
        QVERIFY(QDir().mkpath(root.path("elsewhere")));
        const QString picture = root.path("elsewhere/Lagoon.png");
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(qRgb(30, 140, 200));
        QVERIFY(image.save(picture));
        const QString notes = root.path("elsewhere/Harbour notes.txt");
        const QByteArray noteBytes = QByteArray("Harbour notes, line after line.\n").repeated(300);
        {
            QFile file(notes);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(noteBytes), noteBytes.size());
        }

        // Ben's exports go to the default folder, Downloads in his home.
        const QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        const QString benHome = users.ownHome("ben");
        MERVANTA_START_TWO_USERS(users);
        Q_UNUSED(ann);
        Q_UNUSED(annApp);

        // Ann mails Ben both files.
        QVERIFY(users.runHelper(QStringLiteral(MERVANTA_MAIL_ACTIONS), "ann",
                                {QStringLiteral("send"), users.uids[0], users.uids[1], kSubject, picture, notes}));

        // Ben opens his mail and the mail from Ann.
        const EventMark onMail(benApp);
        benApp.process().write("go /mail\n");
        const std::optional<Seen> row = waitFor(benApp, QStringLiteral("mailRowSubject"), kSubject, 60000);
        QVERIFY2(row, benApp.output().right(4000).constData());
        std::optional<Seen> pictureTile;
        for (int attempt = 0; attempt < 5 && !pictureTile; ++attempt) {
            QVERIFY(ben.click(row->center()));
            pictureTile = waitFor(benApp, QStringLiteral("mailAttachmentTile"), QStringLiteral("Lagoon.png"), 10000);
        }
        if (!pictureTile) {
            for (const char* name : {"mailSenderLabel", "mailReaderSubject", "readerSlot", "listSlot", "mailAttachments"})
                qWarning("%s: %d seen", name, int(find(benApp, QString::fromLatin1(name)).size()));
            qWarning("row at %d,%d; events: %s", row->center().x(), row->center().y(), qPrintable(onMail.since()));
        }
        QVERIFY2(pictureTile, benApp.output().right(4000).constData());

        // The picture opens in the image viewer; Escape goes back.
        const EventMark viewing(benApp);
        QVERIFY2(viewing.repeatUntil([&] { return ben.click(pictureTile->center()); }, {"image_viewed"}, 3, 15000),
                 qPrintable(viewing.since()));
        QVERIFY(!viewing.waitFor({"mail_attachment_tapped"}, 0).isEmpty());
        const EventMark leaving(benApp);
        QVERIFY2(leaving.repeatUntil([&] { return ben.key(QStringLiteral("Escape")); }, {"screen_pop|"}, 3, 10000),
                 qPrintable(leaving.since()));

        // The text file is exported after the warning and lands in
        // Downloads as it was sent.
        const std::optional<Seen> textTile =
            waitFor(benApp, QStringLiteral("mailAttachmentTile"), QStringLiteral("Harbour notes.txt"));
        QVERIFY(textTile);
        std::optional<Seen> confirm;
        for (int attempt = 0; attempt < 3 && !confirm; ++attempt) {
            QVERIFY(ben.click(textTile->center()));
            confirm = waitFor(benApp, QStringLiteral("confirmationConfirm"), QString(), 10000);
        }
        QVERIFY2(confirm, benApp.output().right(4000).constData());
        QVERIFY(ben.click(confirm->center()));
        const QString exported = benHome + QStringLiteral("/Downloads/Harbour notes.txt");
        QVERIFY(eventually([&] { return fileBytes(exported) == noteBytes; }, scaledWait(30000)));
        QCOMPARE(QDir(benHome + QStringLiteral("/Downloads")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Harbour notes.txt"});

        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostMailAttachmentsE2e)
#include "tst_host_mail_attachments_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
