#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

#include <functional>
#include <optional>

using namespace wide_layout;

namespace {

// The side panel above its navigation bar, where the settings list shows.
QRect settingsList(const QSize& window)
{
    return {0, 0, kSidePanelWidth, window.height() - 72};
}

// The middles of the bands of rows in `area` that hold primary pixels (the
// labels and icons of buttons stacked one above the other), top to bottom.
QList<QPoint> primaryBands(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    QList<QPoint> bands;
    int first = -1;
    int last = -1;
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        bool any = false;
        for (int x = inside.left(); x <= inside.right() && y <= inside.bottom() && !any; ++x)
            any = isPrimaryOrBlend(image.pixelColor(x, y));
        if (any) {
            if (first < 0)
                first = y;
            last = y;
        } else if (first >= 0 && y - last > 3) {
            bands << QPoint(inside.center().x(), (first + last) / 2);
            first = -1;
        }
    }
    return bands;
}

// The check box at the end of a row whose title is `word`: the row's band
// from the title to the pane's right edge.
QRect rowEnd(const QImage& image, const Word& word)
{
    return QRect(word.box.right() + 1, word.box.center().y() - 14, image.width() - word.box.right() - 1, 28);
}

} // namespace

// A problem reported to a contact, as a new user would do it: Ann and Ben,
// contacts of each other, each run the real program in a window of their
// own display against one local core. Ann opens Settings, Report a
// problem, ticks Messages, describes the problem and sends the report to a
// contact she picks: Ben. She lands on her conversation with Ben; his
// conversation with her holds the attachment "activity.log.xz", which xz
// accepts once he has exported it, followed by the report text.
class TestHostReportE2e : public TwoUserTest {
    Q_OBJECT

public:
    // The exported log extract is checked with xz.
    TestHostReportE2e() : TwoUserTest({QStringLiteral("xz")}) {}

private:
    // The words in `area` (the whole window when empty) of a fresh
    // screenshot.
    QList<Word> wordsOf(const Window& window, const QString& name, const QRect& area = {}) const
    {
        return wordsOn(window, shot(name), area);
    }

    // Reads the window until `text` shows in `area` at the same place in two
    // readings in a row (a page still coming in would take a click
    // elsewhere), for up to `ms`; when `scrollAt` is given, turns the wheel
    // there between readings that do not find it.
    std::optional<Word> steadyWord(const Window& window, const QString& text, const QString& name,
                                   const QRect& area = {}, std::optional<QPoint> scrollAt = std::nullopt,
                                   int ms = 30000) const
    {
        std::optional<Word> seen;
        QList<Word> words;
        QElapsedTimer waited;
        waited.start();
        do {
            words = wordsOf(window, name, area);
            const std::optional<Word> found = findWord(words, text);
            if (found && seen && (seen->box.center() - found->box.center()).manhattanLength() <= 3)
                return found;
            seen = found;
            if (!found && scrollAt) {
                window.tool({"mousemove", "--window", window.id, QString::number(scrollAt->x()),
                             QString::number(scrollAt->y()), "click", "--repeat", "3", "5"});
            }
            QTest::qWait(300);
        } while (waited.elapsed() < scaledWait(ms));
        qWarning("\"%s\" not found; read: %s", qPrintable(text), qPrintable(wordsText(words)));
        return std::nullopt;
    }

    // Makes `shown` hold by `act`: it is acted on only while `shown` does
    // not hold, and then given `settle` ms to take effect. For inputs that
    // toggle (a check box) and so must never be repeated once they took.
    bool actUntilShown(const std::function<bool()>& act, const std::function<bool()>& shown, int attempts,
                       int settle) const
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (shown())
                return true;
            if (!act())
                continue;
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < scaledWait(settle)) {
                if (shown())
                    return true;
                QTest::qWait(200);
            }
        }
        return shown();
    }

private slots:
    void reportReachesThePickedContact()
    {
        const QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        // Ben's exports go to the default folder, Downloads in his home.
        const QString benHome = users.ownHome("ben");
        MERVANTA_START_TWO_USERS(users);

        // Settings, then Report a problem in the settings list of the side
        // panel (scrolled to); the page opens in the pane beside it.
        const QImage start = ann.grab(shot("ann-start"));
        QVERIFY(!start.isNull());
        const QSize size = start.size();
        const EventMark toSettings(annApp);
        QVERIFY2(toSettings.repeatUntil([&] { return ann.click(settingsTab(size)); }, {"\"to\":\"settings\"}"}, 5,
                                        5000),
                 qPrintable(toSettings.since()));
        const std::optional<Word> reportRow = steadyWord(ann, QStringLiteral("Report"), QStringLiteral("ann-settings"),
                                                         settingsList(size), settingsList(size).center());
        QVERIFY(reportRow.has_value());
        const EventMark toReport(annApp);
        QVERIFY2(toReport.repeatUntil([&] { return ann.click(reportRow->box.center()); },
                                      {"screen_push|report|"}, 5, 5000),
                 qPrintable(toReport.since()));

        // Messages: its check box (an outline of the primary colour) fills
        // with it. (A tap
        // toggles, so it is made again only while the box shows empty.)
        const std::optional<Word> messages =
            steadyWord(ann, QStringLiteral("Messages"), QStringLiteral("ann-report"), mainPane(size));
        QVERIFY(messages.has_value());
        const auto messagesTicked = [&] {
            const QImage page = ann.grab(shot("ann-ticked"));
            return !page.isNull() && pixelsIn(page, rowEnd(page, *messages), isPrimaryOrBlend).count > 200;
        };
        QVERIFY2(actUntilShown([&] { return ann.click(messages->box.center()); }, messagesTicked, 5, 3000),
                 "the Messages row shows no tick");

        // The description: the field's hint, then the typing (which
        // replaces what the field holds, so it can be made again).
        const std::optional<Word> hint =
            steadyWord(ann, QStringLiteral("Type"), QStringLiteral("ann-hint"), mainPane(size));
        QVERIFY(hint.has_value());
        const auto described = [&] {
            return findWord(wordsOf(ann, QStringLiteral("ann-described"), mainPane(size)), QStringLiteral("wobbles"))
                .has_value();
        };
        QVERIFY2(actUntilShown(
                     [&] {
                         return ann.click(hint->box.center()) && ann.key(QStringLiteral("ctrl+a")) &&
                                ann.type(QStringLiteral("Chat list wobbles"));
                     },
                     described, 5, 3000),
                 "the description does not show");

        // Send to Contact: the extraction runs, then the picker opens. The
        // buttons' labels are orange on grey, too faint for tesseract: the
        // third band of orange below the "Send Report" header is its label.
        const std::optional<Word> sendHeader =
            steadyWord(ann, QStringLiteral("Send"), QStringLiteral("ann-buttons"), mainPane(size));
        QVERIFY(sendHeader.has_value());
        const QRect buttons(mainPane(size).left() + 200, sendHeader->box.bottom() + 8, mainPane(size).width() - 400,
                            200);
        const QList<QPoint> bands = primaryBands(QImage(shot("ann-buttons")), buttons);
        QVERIFY2(bands.size() >= 3, qPrintable(QString::number(bands.size())));
        const QPoint contactButton = bands[2];
        const EventMark submitting(annApp);
        QVERIFY2(submitting.repeatUntil([&] { return ann.click(contactButton); },
                                        {"report_submitted_contact"}, 5, 5000),
                 qPrintable(submitting.since()));
        QVERIFY2(!submitting.waitFor({"screen_push|group/select-participants|"}, 60000).isEmpty(),
                 qPrintable(submitting.since()));

        // The picker: Ben's row, ticked, then Done (the round primary button
        // at the bottom right corner).
        const std::optional<Word> benRow =
            steadyWord(ann, QStringLiteral("e2e_ben"), QStringLiteral("ann-picker"), mainPane(size));
        QVERIFY(benRow.has_value());
        // The picker's check box stands left of the avatar, whose ring is of
        // the primary colour too: ticked once the row's start holds clearly
        // more of it than before.
        const QRect benRowStart(mainPane(size).left(), benRow->box.center().y() - 32,
                                benRow->box.left() - mainPane(size).left(), 64);
        const int unticked = pixelsIn(QImage(shot("ann-picker")), benRowStart, isPrimaryOrBlend).count;
        const auto benTicked = [&] {
            const QImage page = ann.grab(shot("ann-picked"));
            return !page.isNull() && pixelsIn(page, benRowStart, isPrimaryOrBlend).count > unticked + 150;
        };
        QVERIFY2(actUntilShown([&] { return ann.click(benRow->box.center()); }, benTicked, 5, 3000),
                 annApp.output().constData());
        const QImage picked = ann.grab(shot("ann-picked"));
        const std::optional<QPoint> done =
            centreOf(picked, QRect(size.width() - 120, size.height() - 120, 120, 120), isPrimaryOrBlend, 400);
        QVERIFY2(done.has_value(), "no Done button");
        const EventMark confirming(annApp);
        QVERIFY2(confirming.repeatUntil([&] { return ann.click(*done); }, {"participants_selection_confirmed"}, 5,
                                        5000),
                 qPrintable(confirming.since()));
        // Ann lands on her conversation with Ben: the chat's route, under
        // his name.
        QVERIFY2(!confirming.waitFor({"screen_push|:uid|"}, 60000).isEmpty(), qPrintable(confirming.since()));
        const QRect chatHeader(mainPane(size).left(), 0, mainPane(size).width(), 56);
        const auto namesBen = [&] {
            const QList<Word> words = wordsOf(ann, QStringLiteral("ann-landed"), chatHeader);
            return std::any_of(words.begin(), words.end(),
                               [](const Word& word) { return word.text.contains(QLatin1String("ben")); });
        };
        QVERIFY(eventually(namesBen, scaledWait(20000)));

        // Ben's conversation with Ann: the file, then the report text below
        // it.
        QVERIFY2(openFirstChat(ben, benApp), benApp.output().constData());
        std::optional<Word> file;
        std::optional<Word> category;
        QElapsedTimer waited;
        waited.start();
        while (!(file && category && category->box.top() > file->box.bottom()) &&
               waited.elapsed() < scaledWait(90000)) {
            const QList<Word> words = wordsOf(ben, QStringLiteral("ben-chat"), mainPane(size));
            // The bubble elides a long name ("activity.lo…") where the pane
            // is narrow: the start of the name is what is read. (Its dot
            // or underscore is sometimes read as a space, which splits it.)
            file = std::nullopt;
            for (const Word& word : words) {
                if (word.text.startsWith(QLatin1String("activity"), Qt::CaseInsensitive)) {
                    file = word;
                    break;
                }
            }
            category = findWord(words, QStringLiteral("Messages"));
            if (!(file && category))
                QTest::qWait(500);
        }
        QVERIFY2(file && category && category->box.top() > file->box.bottom(),
                 qPrintable(wordsText(wordsOf(ben, QStringLiteral("ben-chat"), mainPane(size)))));
        const QList<Word> text = wordsOf(ben, QStringLiteral("ben-text"), mainPane(size));
        for (const char* expected : {"User", "Problem", "Description:", "wobbles", "System"})
            QVERIFY2(findWord(text, QString::fromLatin1(expected)), qPrintable(wordsText(text)));

        // Ben exports the file: a right click selects it, Export in the bar,
        // Confirm under the warning; the copy lands in his Downloads folder
        // and xz accepts it.
        QVERIFY(ben.tool({"mousemove", "--window", ben.id, QString::number(file->box.center().x()),
                          QString::number(file->box.center().y()), "click", "3"})
                    .has_value());
        const std::optional<Word> exportButton =
            steadyWord(ben, QStringLiteral("export"), QStringLiteral("ben-selected"), mainPane(size));
        QVERIFY(exportButton.has_value());
        const EventMark exporting(benApp);
        QVERIFY2(exporting.repeatUntil([&] { return ben.click(exportButton->box.center()); }, {"message_export"}, 5,
                                       5000),
                 qPrintable(exporting.since()));
        // The warning's Confirm: the primary button right of Cancel.
        std::optional<QPoint> confirm;
        const auto findConfirm = [&] {
            const std::optional<Word> cancel =
                findWord(wordsOf(ben, QStringLiteral("ben-warning")), QStringLiteral("cancel"));
            if (!cancel)
                return false;
            const QRect beside(cancel->box.right(), cancel->box.top() - 15, 300, cancel->box.height() + 30);
            confirm = centreOf(QImage(shot("ben-warning")), beside, isPrimaryOrBlend, 20);
            return confirm.has_value();
        };
        QVERIFY(eventually(findConfirm, scaledWait(30000)));
        QVERIFY(ben.click(*confirm));
        // The copy is complete once xz accepts it.
        const auto exportedIsWhole = [&] {
            const QStringList exported = filesNamed(benHome, QStringLiteral("activity*.xz"));
            if (exported.size() != 1)
                return false;
            QProcess xz;
            xz.start(QStringLiteral("xz"), {QStringLiteral("-t"), exported.first()});
            return xz.waitForFinished(30000) && xz.exitStatus() == QProcess::NormalExit && xz.exitCode() == 0;
        };
        QVERIFY(eventually(exportedIsWhole, scaledWait(30000)));
        QCOMPARE(QFileInfo(filesNamed(benHome, QStringLiteral("activity*.xz")).first()).absolutePath(),
                 benHome + QStringLiteral("/Downloads"));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostReportE2e)
#include "tst_host_report_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
