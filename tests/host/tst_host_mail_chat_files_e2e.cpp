#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/window_items.h"
#include "tests/support/host/x_display.h"

#include <QtTest>

#include <algorithm>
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

// The two files, with a word each that tesseract reads well.
const QStringList kFiles{QStringLiteral("Harbour.txt"), QStringLiteral("Lighthouse.csv")};

} // namespace

class TestHostMailChatFilesE2e : public TwoUserTest {
    Q_OBJECT

    // The loaded rows of attachments in the chat, oldest first.
    static SeenItems attachmentRows(const SeenItems& rows)
    {
        SeenItems found;
        for (const SeenItem& row : rows) {
            if (row.properties["loaded"].toBool() && row.properties["kind"].toInt() == 4)
                found.append(row);
        }
        std::sort(found.begin(), found.end(), [](const SeenItem& a, const SeenItem& b) { return a.rect.y() < b.rect.y(); });
        return found;
    }
    static int selectedCount(const SeenItems& rows)
    {
        const SeenItems files = attachmentRows(rows);
        return int(std::count_if(files.begin(), files.end(),
                                 [](const SeenItem& row) { return row.properties["selected"].toBool(); }));
    }
    // A point of the row right of the incoming bubble: the row takes the
    // press, not the bubble (which would open the file).
    static QPoint besideBubble(const SeenItem& row)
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
        WindowItems annItems(annApp);

        // Ben sends both files into his chat with Ann.
        QVERIFY(users.runHelper(QStringLiteral(MERVANTA_CHAT_FILES), "ben",
                                QStringList{users.uids[0]} + paths));

        // Both rows show in Ann's chat.
        const QStringList rowProperties{QStringLiteral("loaded"), QStringLiteral("kind"), QStringLiteral("selected")};
        const std::optional<SeenItems> rows = annItems.waitStill(QStringLiteral("chatRow"), rowProperties,
            [](const SeenItems& seen) { return attachmentRows(seen).size() == 2; }, 60000);
        QVERIFY(rows);
        const SeenItems files = attachmentRows(*rows);
        // Ann's program fetches both: their labels show the size alone, no
        // transfer progress ("0 B / 3.1 KB (0%)").
        QVERIFY(annItems.waitStill(QStringLiteral("transferLabel"), {},
            [](const SeenItems& seen) {
                return seen.size() == 2 && std::none_of(seen.begin(), seen.end(), [](const SeenItem& label) {
                           return label.properties["text"].toString().contains(QLatin1Char('/'));
                       });
            },
            60000));

        // A right click selects the first; in selection mode a click adds the
        // second. Each press is made again only while it shows no effect.
        const auto selectedAtLeast = [](int n) {
            return [n](const SeenItems& seen) { return selectedCount(seen) >= n; };
        };
        bool first = false;
        for (int attempt = 0; attempt < 5 && !first; ++attempt) {
            const QPoint at = besideBubble(files[0]);
            QVERIFY(ann.tool({"mousemove", "--window", ann.id, QString::number(at.x()), QString::number(at.y()),
                              "click", "3"}));
            first = annItems.waitStill(QStringLiteral("chatRow"), rowProperties, selectedAtLeast(1), 5000).has_value();
        }
        QVERIFY2(first, annApp.output().right(4000).constData());
        bool both = false;
        for (int attempt = 0; attempt < 5 && !both; ++attempt) {
            QVERIFY(ann.click(besideBubble(files[1])));
            both = annItems.waitStill(QStringLiteral("chatRow"), rowProperties, selectedAtLeast(2), 5000).has_value();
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
        QVERIFY2(annItems.waitStill(QStringLiteral("composerSlot"), {},
                     [](const SeenItems& seen) { return seen.size() == 1; }, 60000),
                 qPrintable(mailing.since() + QString::fromUtf8(annApp.output().right(6000))));
        const std::optional<SeenItems> chips =
            annItems.waitStill(QStringLiteral("mailAttachmentChip"), {QStringLiteral("name")},
                      [](const SeenItems& seen) { return seen.size() == 2; });
        QVERIFY(chips);
        QStringList names;
        for (const SeenItem& chip : *chips)
            names << chip.properties["name"].toString();
        names.sort();
        QCOMPARE(names, kFiles);
        // On screen: tesseract reads each file's name where its chip stands.
        QRect chipArea;
        for (const SeenItem& chip : *chips)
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
