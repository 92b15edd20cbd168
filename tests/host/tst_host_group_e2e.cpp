#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace wide_layout;

namespace {

// The main pane's top bar.
QRect topBar(const QSize& window)
{
    return {320, 0, window.width() - 320, 56};
}
// The back arrow at the start of the main pane's top bar.
QPoint backArrow()
{
    return {320 + 26, 28};
}
// The create screen's name field, right of the group's avatar.
QPoint groupNameField()
{
    return {320 + 16 + 64 + 16 + 60, 56 + 16 + 32};
}
// A point of the profile page's header with nothing under it (right of the
// name and its buttons, above the quick actions): a tap there only closes
// a result sheet that dims the window.
QPoint profileBlank(const QSize& window)
{
    return {window.width() - 200, 100};
}
// The own profile's avatar, centred at the top of the main pane.
QPoint ownAvatar(const QSize& window)
{
    return {320 + (window.width() - 320) / 2, 56 + 16 + 48};
}

// The avatar at the start of a member row whose name is `name`.
QRect memberAvatar(const Word& name)
{
    return {name.box.left() - 12 - 28 - 4, name.box.center().y() - 18, 28 + 8, 36};
}

// The test picture's green.
bool isPictureGreen(const QColor& colour)
{
    return colour.green() > 150 && colour.red() < 80 && colour.blue() < 80;
}

// The picker's Done: the orange disc in the window's lower right corner,
// shown once a participant is ticked.
std::optional<QPoint> doneButton(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    return centreOf(image, QRect(image.width() - 100, image.height() - 100, 100, 100), isPrimary, 500);
}

// The words of the line that holds `word`, left to right (tesseract gives a
// sparse picture's words block by block, and a badge can be a block of its
// own).
QString lineOf(const QList<Word>& words, const Word& word)
{
    QList<Word> line;
    for (const Word& other : words) {
        if (qAbs(other.box.center().y() - word.box.center().y()) < word.box.height())
            line << other;
    }
    std::stable_sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.box.x() < b.box.x(); });
    QStringList texts;
    for (const Word& other : line)
        texts << other.text;
    return texts.join(QLatin1Char(' '));
}

} // namespace

// Groups between two users, as new users would make and meet them, each in
// the real program on a display of its own, both on one local core: Ann
// names a new group "Trip", picks Ben in the contact picker and creates it;
// she lands on its profile as its admin and writes in its chat. Ben's Groups
// tab lists it, his chat of it shows her message, and its profile shows Ann
// as "Admin" and Ben as "You"; Space and Enter pressed on while Ann's
// result sheet shows make no second group. Ben, no admin, cannot remove Ann
// or delete the group: the core refuses, and each refusal is shown. Ann then
// sets her picture from a PNG file, and Ben's member list shows it.
class TestHostGroupE2e : public TwoUserTest {
    Q_OBJECT

    // Finds `text` (any letter case) in `area` of the window and clicks it,
    // until a line after the call contains every text of `effect`: the word
    // can still be coming in, and a click a loaded machine loses is made
    // again.
    bool clickWord(const Window& window, HostProcess& app, const QString& text, const QRect& area,
                   const QStringList& effect, int attempts = 8)
    {
        const EventMark mark(app);
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const std::optional<Word> word = findWord(wordsOn(window, shot("word"), area), text);
            if (!word) {
                if (!mark.waitFor(effect, 500).isEmpty())
                    return true;
                continue;
            }
            if (window.click(word->box.center()) && !mark.waitFor(effect, 5000).isEmpty())
                return true;
        }
        return !mark.waitFor(effect, 0).isEmpty();
    }

    // Waits until `text` shows in `area` of the window.
    std::optional<Word> waitForWord(const Window& window, const QString& name, const QString& text, const QRect& area,
                                    int ms = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        do {
            if (const std::optional<Word> word = findWord(wordsOn(window, shot(name), area), text))
                return word;
            QTest::qWait(300);
        } while (waited.elapsed() < scaledWait(ms));
        return std::nullopt;
    }

    // Waits until `text` no longer shows anywhere in the window.
    bool waitForNoWord(const Window& window, const QString& name, const QString& text, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        do {
            if (!findWord(wordsOn(window, shot(name), QRect()), text))
                return true;
            QTest::qWait(300);
        } while (waited.elapsed() < scaledWait(ms));
        return false;
    }

    // The line of the result sheet that shows `word`, once it shows (its
    // icon comes first, read as some mark).
    QString sheetLine(const Window& window, const QString& name, const QString& word,
                      const std::function<bool(const QString&)>& complete)
    {
        // A sheet read while it still slides in can lose letters or spaces:
        // it is read again until its line is complete, or the time is up
        // (then the last reading is returned for the failure's message).
        QString line;
        QElapsedTimer waited;
        waited.start();
        do {
            const QList<Word> words = wordsOn(window, shot(name), QRect());
            if (const std::optional<Word> found = findWord(words, word)) {
                line = lineOf(words, *found);
                if (complete(line))
                    return line;
            }
            QTest::qWait(300);
        } while (waited.elapsed() < scaledWait(30000));
        return line;
    }

    // Closes the result sheet that shows `word` with a tap on the dimmed
    // window above it (at `blank`, where nothing else reacts), made again
    // while the sheet still shows.
    bool closeSheet(const Window& window, const QString& name, const QString& word, QPoint blank)
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            if (findWord(wordsOn(window, shot(name), QRect()), word) == std::nullopt)
                return true;
            if (window.click(blank) && waitForNoWord(window, name, word, 5000))
                return true;
        }
        return false;
    }

    // Presses the confirmation dialog's Confirm, the filled button right of
    // Cancel (its white label is too faint to read), until `effect` is
    // logged.
    bool confirm(const Window& window, HostProcess& app, const QString& name, const QStringList& effect)
    {
        const EventMark mark(app);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < scaledWait(40000)) {
            const QImage image = window.grab(shot(name));
            const std::optional<Word> cancel =
                image.isNull() ? std::nullopt : findWord(readWords(image), QStringLiteral("Cancel"));
            if (cancel) {
                const QRect beside(cancel->box.right(), cancel->box.top() - 15, 300, cancel->box.height() + 30);
                if (const std::optional<QPoint> button = centreOf(image, beside, isPrimary, 20)) {
                    if (window.click(*button) && !mark.waitFor(effect, 5000).isEmpty())
                        return true;
                    continue;
                }
            }
            if (!mark.waitFor(effect, 300).isEmpty())
                return true;
        }
        return !mark.waitFor(effect, 0).isEmpty();
    }

private slots:
    void groupMadeByOneIsSeenByTheOther()
    {
        TwoUserWindows users(root, root.environment(QStringLiteral("xcb")), annDisplay, benDisplay);
        MERVANTA_START_TWO_USERS(users);
        const QImage first = ann.grab(shot("ann-start"));
        QVERIFY(!first.isNull());
        const QSize size = first.size();

        // Ann: Contacts, the add button, "Create Group".
        const EventMark toContacts(annApp);
        QVERIFY2(toContacts.repeatUntil([&] { return ann.click(contactsTab(size)); }, {"\"to\":\"contacts\"}"}, 5, 5000),
                 qPrintable(toContacts.since()));
        // (The add button is clicked again only while no sheet came: over an
        // open sheet it would land on one of its rows.)
        const EventMark adding(annApp);
        bool sheetOpen = false;
        for (int attempt = 0; attempt < 3 && !sheetOpen; ++attempt) {
            QVERIFY(ann.click(addButton(size)));
            sheetOpen = waitForWord(ann, "ann-add-sheet", QStringLiteral("Create"), sidePanel(size), 20000).has_value();
        }
        QVERIFY(sheetOpen);
        QVERIFY2(!adding.waitFor({"screen_push|group/create|"}, 0).isEmpty() ||
                     clickWord(ann, annApp, QStringLiteral("Create"), sidePanel(size), {"screen_push|group/create|"}),
                 qPrintable(annApp.events().join('\n')));

        // The group's name, typed into its field once the screen shows (and
        // again, replacing what the field holds, while it does not read
        // "Trip").
        QVERIFY(waitForWord(ann, "ann-create", QStringLiteral("Participants"), mainPane(size)).has_value());
        const QRect nameArea(320 + 80, 56, size.width() - 320 - 80, 80);
        bool named = false;
        for (int attempt = 0; attempt < 5 && !named; ++attempt) {
            QVERIFY(ann.click(groupNameField()) && ann.key(QStringLiteral("ctrl+a")) && ann.type(QStringLiteral("Trip")));
            named = waitForWord(ann, "ann-named", QStringLiteral("Trip"), nameArea, 5000).has_value();
        }
        QVERIFY(named);

        // The participants: Ben ticked in the picker (clicked again only
        // while the Done button, which a tick brings, has not come), then
        // Done.
        QVERIFY2(clickWord(ann, annApp, QStringLiteral("Select"), mainPane(size), {"select_participants_opened"}),
                 qPrintable(annApp.events().join('\n')));
        QVERIFY(!annApp.waitForEvent(QStringLiteral("screen_push|group/select-participants|")).isEmpty());
        std::optional<QPoint> done;
        for (int attempt = 0; attempt < 5 && !done; ++attempt) {
            const std::optional<Word> benRow = waitForWord(ann, "ann-picker", QStringLiteral("e2e_ben"), mainPane(size));
            QVERIFY(benRow.has_value());
            QVERIFY(ann.click(benRow->box.center()));
            QElapsedTimer ticking;
            ticking.start();
            while (!(done = doneButton(ann.grab(shot("ann-picked")))) && ticking.elapsed() < scaledWait(8000))
                QTest::qWait(200);
        }
        QVERIFY(done.has_value());
        const EventMark confirming(annApp);
        QVERIFY2(confirming.repeatUntil([&] { return ann.click(*done); }, {"participants_selection_confirmed"}, 3, 5000),
                 qPrintable(confirming.since()));

        // Create: the group is made, and Ann lands on its profile with the
        // sheet "Group created successfully!"; closed, it shows her as "You",
        // its admin.
        std::optional<QPoint> create;
        QVERIFY(eventually(
            [&] {
                return (create = centreOf(ann.grab(shot("ann-ready")),
                                          QRect(320, size.height() - 80, size.width() - 320, 80), isPrimary, 5000))
                    .has_value();
            },
            scaledWait(10000)));
        const EventMark creating(annApp);
        QVERIFY2(creating.repeatUntil([&] { return ann.click(*create); }, {"group_creation_requested"}, 3, 5000),
                 qPrintable(creating.since()));
        QVERIFY2(!creating.waitFor({"group_created"}).isEmpty(), qPrintable(creating.since()));
        QVERIFY2(!creating.waitFor({"screen_push|profile|"}).isEmpty(), qPrintable(creating.since()));
        const auto createdShown = [](const QString& line) {
            return line.endsWith(QStringLiteral(" Group created successfully!"));
        };
        const QString created = sheetLine(ann, "ann-created", QStringLiteral("successfully!"), createdShown);
        QVERIFY2(createdShown(created), qPrintable(created));
        // Space and Enter, five times each, while the sheet shows (as when
        // typing on after the press): the group is asked for once, and one
        // sheet shows.
        for (int press = 0; press < 5; ++press)
            QVERIFY(ann.key(QStringLiteral("space")) && ann.key(QStringLiteral("Return")));
        QTest::qWait(scaledWait(2000));
        const QStringList requests =
            creating.since().split(QLatin1Char('\n')).filter(QStringLiteral("group_creation_requested"));
        QVERIFY2(requests.size() == 1, qPrintable(creating.since()));
        QVERIFY(closeSheet(ann, "ann-created-closed", QStringLiteral("successfully!"), profileBlank(size)));
        const std::optional<Word> annAdmin =
            waitForWord(ann, "ann-group-profile", QStringLiteral("Admin"), mainPane(size));
        QVERIFY2(annAdmin.has_value(), annApp.output().right(6000).constData());
        const QList<Word> annMembers = wordsOn(ann, shot("ann-members"), mainPane(size));
        // (The row's avatar comes first, read as some mark.)
        const QString annLine = lineOf(annMembers, *findWord(annMembers, QStringLiteral("Admin")));
        QVERIFY2(annLine.endsWith(QStringLiteral(" You Admin")), qPrintable(annLine));

        // Ann writes in the group's chat: the top bar's back arrow (the
        // profile was opened over the chat), then the input field and Enter
        // (made again while nothing was sent; the typing replaces what the
        // field holds).
        const EventMark back(annApp);
        QVERIFY2(back.repeatUntil([&] { return ann.click(backArrow()); }, {"screen_pop|:uid|"}, 5, 5000),
                 qPrintable(back.since()));
        const EventMark sending(annApp);
        QVERIFY2(sending.repeatUntil(
                     [&] {
                         return ann.click(inputField(size)) && ann.key(QStringLiteral("ctrl+a")) &&
                                ann.type(QStringLiteral("Lisbon on Friday")) && ann.key(QStringLiteral("Return"));
                     },
                     {"message_sent|chat|"}, 5, 5000),
                 qPrintable(sending.since()));

        // Ben: Contacts, Groups; the group is listed there.
        const EventMark benContacts(benApp);
        QVERIFY2(benContacts.repeatUntil([&] { return ben.click(contactsTab(size)); }, {"\"to\":\"contacts\"}"}, 5, 5000),
                 qPrintable(benContacts.since()));
        std::optional<Word> trip;
        for (int attempt = 0; attempt < 10 && !trip; ++attempt) {
            const std::optional<Word> tab = waitForWord(ben, "ben-contacts", QStringLiteral("GROUPS"), sidePanel(size));
            QVERIFY(tab.has_value());
            QVERIFY(ben.click(tab->box.center()));
            trip = waitForWord(ben, "ben-groups", QStringLiteral("Trip"), sidePanel(size), 5000);
        }
        QVERIFY(trip.has_value());
        // One group, however often Ann's keys reached the create button: one
        // row reads "Trip" (its name, and the name again under it).
        const QList<Word> groups = wordsOn(ben, shot("ben-groups-once"), sidePanel(size));
        QList<int> tripLines;
        for (const Word& word : groups) {
            if (word.text.compare(QStringLiteral("Trip"), Qt::CaseInsensitive) == 0)
                tripLines << word.box.center().y();
        }
        std::sort(tripLines.begin(), tripLines.end());
        // Rows are over 50 pixels apart: lines closer than 40 are one row's.
        int trips = 0;
        for (qsizetype i = 0; i < tripLines.size(); ++i) {
            if (i == 0 || tripLines[i] - tripLines[i - 1] >= 40)
                ++trips;
        }
        QVERIFY2(trips == 1, qPrintable(wordsText(groups)));

        // Ben opens the group's chat from his Chats; Ann's message is there.
        const EventMark toChats(benApp);
        QVERIFY2(toChats.repeatUntil([&] { return ben.click(chatsTab(size)); }, {"\"to\":\"conversations\"}"}, 5, 5000),
                 qPrintable(toChats.since()));
        QVERIFY2(clickWord(ben, benApp, QStringLiteral("Trip"), sidePanel(size), {"screen_push|:uid|"}),
                 qPrintable(benApp.events().join('\n')));
        QVERIFY(waitForWord(ben, "ben-chat", QStringLiteral("Lisbon"), mainPane(size)).has_value());

        // The chat's title opens the group's profile, which lists Ann as
        // "Admin" and Ben as "You".
        QVERIFY2(clickWord(ben, benApp, QStringLiteral("Trip"), topBar(size), {"screen_push|profile|"}),
                 qPrintable(benApp.events().join('\n')));
        QVERIFY2(waitForWord(ben, "ben-profile", QStringLiteral("Admin"), mainPane(size)).has_value(),
                 benApp.output().right(6000).constData());
        const QList<Word> members = wordsOn(ben, shot("ben-members"), mainPane(size));
        const std::optional<Word> annRow = findWord(members, QStringLiteral("e2e_ann"));
        QVERIFY2(annRow.has_value(), qPrintable(wordsText(members)));
        const QString annRowLine = lineOf(members, *annRow);
        QVERIFY2(annRowLine.endsWith(QStringLiteral(" e2e_ann User Admin")), qPrintable(annRowLine));
        QVERIFY2(findWord(members, QStringLiteral("You")).has_value(), qPrintable(wordsText(members)));

        // Ben, no admin, asks to remove Ann: her row's menu (a right click),
        // "Remove from group", Confirm; the core refuses, and he is told.
        bool asked = false;
        for (int attempt = 0; attempt < 5 && !asked; ++attempt) {
            QVERIFY(ben.tool({"mousemove", "--window", ben.id, QString::number(annRow->box.center().x()),
                              QString::number(annRow->box.center().y()), "click", "3"})
                        .has_value());
            asked = clickWord(ben, benApp, QStringLiteral("Remove"), mainPane(size), {"remove_from_group_tapped"}, 3);
        }
        QVERIFY2(asked, qPrintable(benApp.events().join('\n')));
        QVERIFY2(confirm(ben, benApp, "ben-remove-question", {"member_removed"}), qPrintable(benApp.events().join('\n')));
        const auto removalRefused = [](const QString& line) {
            return line.endsWith(QStringLiteral(" An error occurred while removing the member."));
        };
        const QString removal = sheetLine(ben, "ben-remove-refused", QStringLiteral("removing"), removalRefused);
        QVERIFY2(removalRefused(removal), qPrintable(removal));
        QVERIFY(closeSheet(ben, "ben-remove-closed", QStringLiteral("removing"), profileBlank(size)));

        // "Delete Group", Confirm: refused too, with the core's reason.
        QVERIFY2(clickWord(ben, benApp, QStringLiteral("Delete"), mainPane(size), {"delete_group_tapped"}),
                 qPrintable(benApp.events().join('\n')));
        QVERIFY2(confirm(ben, benApp, "ben-delete-question", {"group_deleted"}), qPrintable(benApp.events().join('\n')));
        const auto deletionRefused = [](const QString& line) {
            return line.contains(QStringLiteral(" An error occurred during group deletion: ")) &&
                   line.contains(QStringLiteral("right"));
        };
        const QString deletion = sheetLine(ben, "ben-delete-refused", QStringLiteral("deletion:"), deletionRefused);
        qInfo("Ben's deletion sheet: %s", qPrintable(deletion));
        QVERIFY2(deletionRefused(deletion), qPrintable(deletion));

        QVERIFY(closeSheet(ben, "ben-delete-closed", QStringLiteral("deletion:"), profileBlank(size)));
        const auto annPictureShown = [&] {
            return pixelsIn(ben.grab(shot("ben-picture")), memberAvatar(*annRow), isPictureGreen).count > 200;
        };
        QVERIFY2(pixelsIn(ben.grab(shot("ben-before-picture")), memberAvatar(*annRow), isPictureGreen).count < 20,
                 "Ann's avatar in Ben's member list is green before she set a picture");

        // Ann sets her own picture from a green PNG: Settings (her profile
        // fills the main pane), her avatar, "Select image".
        const QString picture = root.path(QStringLiteral("green.png"));
        QImage green(400, 400, QImage::Format_RGB32);
        green.fill(QColor(0, 200, 0));
        QVERIFY(green.save(picture));
        const EventMark toSettings(annApp);
        QVERIFY2(toSettings.repeatUntil([&] { return ann.click(settingsTab(size)); }, {"\"to\":\"settings\"}"}, 5,
                                        5000),
                 qPrintable(toSettings.since()));
        const EventMark toPicture(annApp);
        QVERIFY2(toPicture.repeatUntil([&] { return ann.click(ownAvatar(size)); }, {"screen_push|picture|"}, 8, 5000),
                 qPrintable(toPicture.since()));
        QVERIFY2(clickWord(ann, annApp, QStringLiteral("Select"), mainPane(size), {"profile_picture_select_gallery"}),
                 qPrintable(annApp.events().join('\n')));

        // In the file dialog ("Open") Ctrl+L opens the path field, where the
        // file's path and Enter choose the file; typed again while neither
        // the dialog took it nor the cropper ("Confirm") came.
        bool cropperShown = false;
        QElapsedTimer choosing;
        choosing.start();
        QElapsedTimer sinceTyped;
        while (!cropperShown && choosing.elapsed() < scaledWait(90000)) {
            const QList<Word> words = wordsOn(ann, shot("ann-choosing"), QRect());
            cropperShown = findWord(words, QStringLiteral("Confirm")).has_value();
            if (!cropperShown && findWord(words, QStringLiteral("Open")) &&
                (!sinceTyped.isValid() || sinceTyped.elapsed() > scaledWait(10000))) {
                QVERIFY(ann.key(QStringLiteral("ctrl+l")) && ann.key(QStringLiteral("ctrl+a")) && ann.type(picture) &&
                        ann.key(QStringLiteral("Return")));
                sinceTyped.start();
            }
            if (!cropperShown)
                QTest::qWait(300);
        }
        QVERIFY2(cropperShown, qPrintable(wordsText(wordsOn(ann, shot("ann-no-cropper"), QRect()))));

        // The cropper's Confirm stores the picture, and Ben's member list
        // then shows it as Ann's avatar. The button is looked up afresh in a
        // window standing still for each press, and pressed again only
        // while Ben's avatar of Ann has not changed and the cropper still
        // shows it.
        bool shown = false;
        QString cropper;
        int presses = 0;
        QElapsedTimer storing;
        storing.start();
        for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
            const QList<Word> words = readWords(ann.settledGrab(shot("ann-cropper"), 10000));
            cropper += QStringLiteral("\n") + wordsText(words);
            if (const std::optional<Word> confirm = findWord(words, QStringLiteral("Confirm"))) {
                QVERIFY(ann.click(confirm->box.center()));
                ++presses;
            }
            QElapsedTimer waited;
            waited.start();
            while (!(shown = annPictureShown()) && waited.elapsed() < scaledWait(20000))
                QTest::qWait(500);
        }
        QVERIFY2(shown, qPrintable(QStringLiteral("Ben's avatar of Ann did not change; Ann's window read:") + cropper));
        qInfo("Confirm pressed %d time(s); Ben saw Ann's picture %lld ms after the first look at the cropper", presses,
              storing.elapsed());

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostGroupE2e)
#include "tst_host_group_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
