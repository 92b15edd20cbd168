#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/x_display.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

// Files of a chat go out by mail, in the real root view and services of
// Ann's window: Ben sends Ann two files (a helper acting on his profile
// while his program runs); Ann selects both rows with the pointer, a right
// click and a click; the chat's mail action then runs in her window (no
// control of the program offers it: the window program's "call" command
// calls the chat selection's act(8), as the bar's buttons call act for
// their actions); the mail page opens with the new draft in its composer,
// whose chips name both files, read off the screen by tesseract.
// Both run the window program (MERVANTA_EXECUTABLE), which tells where its
// items stand.

namespace {

// One item as the window program reports it.
struct Seen {
    QRectF rect;
    QJsonObject properties;
    QPoint center() const { return rect.center().toPoint(); }
};

// The two files, with a word each that tesseract reads well.
const QStringList kFiles{QStringLiteral("Harbour.txt"), QStringLiteral("Lighthouse.csv")};

} // namespace

class TestHostMailChatFilesE2e : public TwoUserTest {
    Q_OBJECT

    int asked = 0;

    // The visible items of `app` called `name`, as its window shows them now.
    QList<Seen> find(HostProcess& app, const QString& name, const QStringList& properties)
    {
        const QString tag = QStringLiteral("probe %1 ").arg(++asked);
        app.process().write(QStringLiteral("find %1 %2 %3\n").arg(asked).arg(name, properties.join(' ')).toUtf8());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < scaledWait(20000)) {
            const QString output = QString::fromUtf8(app.output());
            const qsizetype at = output.lastIndexOf(tag);
            const qsizetype end = at < 0 ? -1 : output.indexOf(QLatin1Char('\n'), at);
            if (end >= 0) {
                QList<Seen> seen;
                const QJsonArray items =
                    QJsonDocument::fromJson(output.mid(at + tag.size(), end - at - tag.size()).toUtf8()).array();
                for (const QJsonValue& value : items) {
                    const QJsonObject item = value.toObject();
                    seen.append({QRectF(item["x"].toDouble(), item["y"].toDouble(), item["w"].toDouble(),
                                        item["h"].toDouble()),
                                  item});
                }
                return seen;
            }
            app.process().waitForReadyRead(50);
        }
        qWarning("the window program did not answer %s", qPrintable(tag));
        return {};
    }

    // What `find` sees once `accept` takes it and it stands still (the same
    // places twice in a row), within `ms`.
    std::optional<QList<Seen>> waitStill(HostProcess& app, const QString& name, const QStringList& properties,
                                         const std::function<bool(const QList<Seen>&)>& accept, int ms = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        QList<Seen> last;
        bool lastAccepted = false;
        do {
            const QList<Seen> seen = find(app, name, properties);
            const bool accepted = accept(seen);
            if (accepted && lastAccepted && seen.size() == last.size() &&
                std::equal(seen.begin(), seen.end(), last.begin(),
                           [](const Seen& a, const Seen& b) { return a.rect == b.rect; }))
                return seen;
            last = seen;
            lastAccepted = accepted;
            QTest::qWait(150);
        } while (waited.elapsed() < scaledWait(ms));
        QStringList said;
        for (const Seen& item : last)
            said << QString::fromUtf8(QJsonDocument(item.properties).toJson(QJsonDocument::Compact));
        qWarning("%s: not as awaited; seen: %s", qPrintable(name), qPrintable(said.join(' ')));
        return std::nullopt;
    }

    // The loaded rows of attachments in the chat, oldest first.
    static QList<Seen> attachmentRows(const QList<Seen>& rows)
    {
        QList<Seen> found;
        for (const Seen& row : rows) {
            if (row.properties["loaded"].toBool() && row.properties["kind"].toInt() == 4)
                found.append(row);
        }
        std::sort(found.begin(), found.end(), [](const Seen& a, const Seen& b) { return a.rect.y() < b.rect.y(); });
        return found;
    }
    static int selectedCount(const QList<Seen>& rows)
    {
        const QList<Seen> files = attachmentRows(rows);
        return int(std::count_if(files.begin(), files.end(),
                                 [](const Seen& row) { return row.properties["selected"].toBool(); }));
    }
    // A point of the row right of the incoming bubble: the row takes the
    // press, not the bubble (which would open the file).
    static QPoint besideBubble(const Seen& row)
    {
        return QPoint(int(row.rect.right()) - 40, row.center().y());
    }

private slots:
    void chatFilesOpenInTheComposer()
    {
        QVERIFY(QDir().mkpath(root.path("elsewhere")));
        QStringList paths;
        for (int i = 0; i < kFiles.size(); ++i) {
            const QString path = root.path(QStringLiteral("elsewhere/") + kFiles[i]);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = QByteArray("file ").append(kFiles[i].toUtf8()).repeated(200 * (i + 1));
            QVERIFY(file.write(bytes) == bytes.size());
            paths << path;
        }

        const QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        MERVANTA_START_TWO_USERS(users);
        Q_UNUSED(ben);
        Q_UNUSED(benApp);
        QVERIFY2(openFirstChat(ann, annApp), annApp.output().constData());

        // Ben sends both files into his chat with Ann.
        QProcess helper;
        QProcessEnvironment helperEnv = base;
        helperEnv.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), users.serviceFolder());
        helperEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        helper.setProcessEnvironment(helperEnv);
        helper.start(QStringLiteral(MERVANTA_CHAT_FILES), QStringList{users.profileOf("ben"), users.uids[0]} + paths);
        QVERIFY(helper.waitForFinished(scaledWait(90000)));
        QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                 helper.readAllStandardError().constData());

        // Both rows show in Ann's chat.
        const QStringList rowProperties{QStringLiteral("loaded"), QStringLiteral("kind"), QStringLiteral("selected")};
        const std::optional<QList<Seen>> rows = waitStill(
            annApp, QStringLiteral("chatRow"), rowProperties,
            [](const QList<Seen>& seen) { return attachmentRows(seen).size() == 2; }, 60000);
        QVERIFY(rows);
        const QList<Seen> files = attachmentRows(*rows);
        // Ann's program fetches both: their labels show the size alone, no
        // transfer progress ("0 B / 3.1 KB (0%)").
        QVERIFY(waitStill(
            annApp, QStringLiteral("transferLabel"), {},
            [](const QList<Seen>& seen) {
                return seen.size() == 2 && std::none_of(seen.begin(), seen.end(), [](const Seen& label) {
                           return label.properties["text"].toString().contains(QLatin1Char('/'));
                       });
            },
            60000));

        // A right click selects the first; in selection mode a click adds the
        // second. Each press is made again only while it shows no effect.
        const auto selectedAtLeast = [](int n) {
            return [n](const QList<Seen>& seen) { return selectedCount(seen) >= n; };
        };
        bool first = false;
        for (int attempt = 0; attempt < 5 && !first; ++attempt) {
            const QPoint at = besideBubble(files[0]);
            QVERIFY(ann.tool({"mousemove", "--window", ann.id, QString::number(at.x()), QString::number(at.y()),
                              "click", "3"}));
            first = waitStill(annApp, QStringLiteral("chatRow"), rowProperties, selectedAtLeast(1), 5000).has_value();
        }
        QVERIFY2(first, annApp.output().right(4000).constData());
        bool both = false;
        for (int attempt = 0; attempt < 5 && !both; ++attempt) {
            QVERIFY(ann.click(besideBubble(files[1])));
            both = waitStill(annApp, QStringLiteral("chatRow"), rowProperties, selectedAtLeast(2), 5000).has_value();
        }
        QVERIFY2(both, annApp.output().right(4000).constData());

        // The mail action of the selection, which no control offers.
        const EventMark mailing(annApp);
        annApp.process().write("call chatRow chat.selection.act 8\n");
        QVERIFY2(!mailing.waitFor({"message_mail", "\"count\":2"}).isEmpty(), qPrintable(mailing.since()));
        // The call's answer is read after the event it caused: wait for it.
        QTRY_VERIFY2_WITH_TIMEOUT(annApp.output().contains("called chat.selection.act"),
                                  annApp.output().right(4000).constData(), 5000);

        // The mail page shows the composer with a chip for each file.
        QVERIFY2(waitStill(
                     annApp, QStringLiteral("composerSlot"), {},
                     [](const QList<Seen>& seen) { return seen.size() == 1; }, 60000),
                 qPrintable(mailing.since() + QString::fromUtf8(annApp.output().right(6000))));
        const std::optional<QList<Seen>> chips =
            waitStill(annApp, QStringLiteral("mailAttachmentChip"), {QStringLiteral("name")},
                      [](const QList<Seen>& seen) { return seen.size() == 2; });
        QVERIFY(chips);
        QStringList names;
        for (const Seen& chip : *chips)
            names << chip.properties["name"].toString();
        names.sort();
        QCOMPARE(names, kFiles);
        // On screen: tesseract reads each file's name where its chip stands.
        QRect chipArea;
        for (const Seen& chip : *chips)
            chipArea |= chip.rect.toAlignedRect().adjusted(-4, -4, 4, 4);
        QStringList read;
        const bool shown = eventually(
            [&] {
                const QImage screen = ann.grab(shot("ann-composer"));
                if (screen.isNull())
                    return false;
                read.clear();
                for (const Word& word : readWords(screen, chipArea))
                    read << word.text;
                const QString text = read.join(' ');
                return text.contains(QStringLiteral("Harbour")) && text.contains(QStringLiteral("Lighthouse"));
            },
            scaledWait(30000));
        QVERIFY2(shown, qPrintable(read.join(' ')));
        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostMailChatFilesE2e)
#include "tst_host_mail_chat_files_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
