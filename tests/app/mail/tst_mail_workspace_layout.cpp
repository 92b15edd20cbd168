// The mail workspace's arithmetic by tables: the responsive layout and the
// pane widths, the folder pane's thresholds and the toolbar's width in
// measured text, the toolbar's actions and the more menu by folder, the
// taken folder names with the folder-name check, the folder tooltip and the
// pane divider's accessible values.

#include "app/mail/workspace/engine/mail_workspace_layout.h"
#include "app/mail/workspace/states/mail_folder_name_dialog_state.h"
#include "tests/support/test_registry.h"

#include <QFontMetricsF>
#include <QtTest>

using namespace mervanta;

namespace mail_workspace_layout_test {

// Checks the workspace's layout and naming rules by calling their functions directly with plain
// values, so no store, window or event loop state is involved. A table test comes in two slots:
// the one ending in _data declares typed columns and adds rows, and the slot of the same name runs
// once per row, fetches its inputs by column name and compares the results with the remaining
// columns. Lists of actions and menu entries are first flattened to one string, so a single
// comparison covers content, order and absence. The tests share only the constants here and can
// run in any order.
const EmailFolder kInbox{EmailFolder::Inbox{}};
const EmailFolder kArchive{EmailFolder::Archived{}};
const EmailFolder kOutbox{EmailFolder::Outbox{}};
const EmailFolder kSent{EmailFolder::Sent{}};
const EmailFolder kDrafts{EmailFolder::Draft{}};
const EmailFolder kTrash{EmailFolder::Trash{}};
const EmailFolder kWork{EmailFolder::Other{QStringLiteral("Work")}};

// Joins the label keys in the order given, so a row fails when the right actions come in the wrong
// order. An empty list gives an empty string, which is how a row expects no actions.
QString actionKeys(const QList<MailToolbarItem>& items)
{
    QStringList keys;
    for (const MailToolbarItem& item : items)
        keys << QString::fromLatin1(item.labelKey);
    return keys.join(QLatin1Char(','));
}

// Passed as the system names in every folder-name row, so these are taken even when the row has no
// named folders.
const QStringList kSystemLabels{"Inbox", "Archive", "Outbox", "Sent", "Drafts", "Trash"};

// The test class stays in the helpers' namespace (the folder's tests compile
// as one unit).
class MailWorkspaceLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Values are streamed in the order of the columns and must have exactly the column's type,
    // hence 719.0 and not 719. The expected largest folder width fits the page width less 320,
    // held within 220 and 440, and the folder width is the stored one held between 64 and that.
    void layout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("window");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<bool>("inlineFolders");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("topBar");
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("folder");
        // width window visible stored | narrow inline single topBar largest folder
        QTest::newRow("719: one pane, folders in the drawer") << 719.0 << 719.0 << true << 220.0 << true << false
                                                             << true << true << 399.0 << 220.0;
        // Together with the row before, this puts the narrow limit between 719 and 720. With the
        // folders hidden the panes have the full 720 and stand side by side, while the folder
        // width is still worked out.
        QTest::newRow("720, folders hidden: side by side") << 720.0 << 720.0 << false << 220.0 << false << false
                                                          << false << true << 400.0 << 220.0;
        // 720 − 120 is 600, so a further 10 is gone when 590 is left, too little for two panes
        // although the page is not narrow.
        QTest::newRow("720, folders of 120: 590 left, one pane") << 720.0 << 720.0 << true << 120.0 << false << true
                                                                << true << true << 400.0 << 120.0;
        // 400 − 320 is 80, which the lower bound lifts to 220; the stored 300 is then cut to 220.
        QTest::newRow("400: largest 220") << 400.0 << 400.0 << true << 300.0 << true << false << true << true
                                         << 220.0 << 220.0;
        // 1000 − 320 is 680, held to 440, and the stored 500 follows. Folders that wide leave 550,
        // so even a page of 1000 shows one pane.
        QTest::newRow("1000: largest 440") << 1000.0 << 1000.0 << true << 500.0 << false << true << true << false
                                          << 440.0 << 440.0;
        // Between the bounds the limit moves with the page: 740 − 320 is 420, which cuts the
        // stored 430.
        QTest::newRow("740: largest 420") << 740.0 << 740.0 << true << 430.0 << false << true << true << true
                                         << 420.0 << 420.0;
        QTest::newRow("a stored 30 shows 64") << 1000.0 << 1000.0 << true << 30.0 << false << true << false
                                             << false << 440.0 << 64.0;
        // With the next row this fixes the top bar's limit: it shows at a window of 799 and is
        // gone at 800.
        QTest::newRow("799 window, two panes, top bar") << 799.0 << 799.0 << false << 220.0 << false << false
                                                       << false << true << 440.0 << 220.0;
        QTest::newRow("800 window: toolbar") << 800.0 << 800.0 << false << 220.0 << false << false << false
                                            << false << 440.0 << 220.0;
        // Tells the two widths apart: the page's 700 decides narrow, single pane and the largest
        // width (380), while the window's 1200 decides the top bar.
        QTest::newRow("the page narrower than its window") << 700.0 << 1200.0 << true << 220.0 << true << false
                                                          << true << false << 380.0 << 220.0;
    }
    void layout()
    {
        QFETCH(double, width);
        QFETCH(double, window);
        QFETCH(bool, visible);
        QFETCH(double, stored);
        const MailWorkspaceLayout shape = mailWorkspaceLayout(width, window, visible, stored);
        QTEST(shape.narrow, "narrow");
        QTEST(shape.foldersInline, "inlineFolders");
        QTEST(shape.singlePane, "single");
        QTEST(shape.topBar, "topBar");
        QTEST(shape.largestFolderWidth, "largest");
        QTEST(shape.folderWidth, "folder");
        // Compared with the page's width and not the window's: the row with a page of 700 in a
        // window of 1200 must not be wide.
        QCOMPARE(shape.wide, width >= 1180);
    }

    // The expected limits fit a right side less 10, of which the reader keeps 320 or 45 percent,
    // whichever is smaller. The list gets the rest up to 600, and its smallest width is 200 or the
    // same 45 percent if that is less.
    void listSplit_data()
    {
        QTest::addColumn<double>("right");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("stored"); // negative: none stored
        QTest::addColumn<double>("smallest");
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("shown");
        // 900 − 10 − 320 gives the largest width of 570; the default of 290 lies within the limits
        // and is shown as it is.
        QTest::newRow("default 290") << 900.0 << false << -1.0 << 200.0 << 570.0 << 290.0;
        // 1180 − 10 − 320 would be 850, so the cap of 600 applies. The default of 350 comes from
        // the wide flag, which is passed in separately from the width.
        QTest::newRow("350 from 1180") << 1180.0 << true << -1.0 << 200.0 << 600.0 << 350.0;
        // 0.45 × 590 = 265.5: smallest 200, largest 590 − 265.5 = 324.5.
        QTest::newRow("a stored width within the limits") << 600.0 << false << 310.0 << 200.0 << 324.5 << 310.0;
        QTest::newRow("a stored width above the limit") << 600.0 << false << 500.0 << 200.0 << 324.5 << 324.5;
        // 0.45 × 290 = 130.5 is both the smallest width and what the reader keeps.
        QTest::newRow("a narrow right side") << 300.0 << false << 50.0 << 130.5 << 159.5 << 130.5;
    }
    void listSplit()
    {
        QFETCH(double, right);
        QFETCH(bool, wide);
        QFETCH(double, stored);
        // A negative column value becomes an empty optional, because the function tells "nothing
        // stored" apart from a stored width.
        const MailListSplit split =
            mailListSplit(right, wide, stored < 0 ? std::nullopt : std::optional<double>(stored));
        QTEST(split.smallest, "smallest");
        QTEST(split.largest, "largest");
        QTEST(split.shown, "shown");
    }

    // Compact below the widest count (+28 for a named folder's options) +
    // 85; labels from the widest label and its count + 85.
    void folderThresholdsMeasureTheTexts()
    {
        // The expected widths are measured with the same fonts that are passed in, so the test
        // holds whichever font the platform picks.
        QFont count;
        count.setPixelSize(12);
        QFont label;
        label.setPixelSize(14);
        label.setWeight(QFont::DemiBold);
        const QFontMetricsF counts(count);
        const QFontMetricsF labels(label);
        // One folder for each case: a count, neither count nor options, and a named folder whose
        // options take room even at a count of 0.
        const QList<MailFolderMeasure> folders{
            {QStringLiteral("Inbox"), 12, false}, {QStringLiteral("Archive"), 0, false}, {QStringLiteral("Work"), 0, true}};
        const MailFolderThresholds thresholds = mailFolderThresholds(folders, count, label);
        const double inboxCount = counts.horizontalAdvance(QStringLiteral("12"));
        // Archive's zero count adds no width, so only the measured "12" and Work's 28 compete.
        QCOMPARE(thresholds.compact, std::max(inboxCount, 28.0) + 85);
        // The widest row counts, not the longest label: a short label with its count or options
        // can outgrow "Archive".
        const double widest = std::max({labels.horizontalAdvance(QStringLiteral("Inbox")) + inboxCount,
                                        labels.horizontalAdvance(QStringLiteral("Archive")),
                                        labels.horizontalAdvance(QStringLiteral("Work")) + 28});
        QCOMPARE(thresholds.labels, widest + 85);
        // No folders: only the insets.
        QCOMPARE(mailFolderThresholds({}, count, label).compact, 85.0);
    }

    void toolbarByFolder_data()
    {
        QTest::addColumn<EmailFolder>("folder");
        QTest::addColumn<bool>("targets");
        QTest::addColumn<bool>("emptiable");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("actions");
        QTest::newRow("Inbox") << kInbox << true << false << true
                               << "delete,mailArchive,mailMove,mailMarkRead";
        QTest::newRow("Sent, all read") << kSent << true << false << false
                                        << "delete,mailArchive,mailMove,mailMarkUnread";
        QTest::newRow("a named folder") << kWork << true << false << false
                                        << "delete,mailArchive,mailMove,mailMarkUnread";
        QTest::newRow("Archive: no archive") << kArchive << true << false << false
                                             << "delete,mailMove,mailMarkUnread";
        QTest::newRow("Trash") << kTrash << true << true << false
                               << "mailEmptyTrash,mailDeletePermanently,mailRestore,mailArchive,mailMove,"
                                  "mailMarkUnread";
        // The target is unread, yet no read action is expected: for drafts the folder decides, not
        // the mail.
        QTest::newRow("Drafts: delete, no read state") << kDrafts << true << false << true << "delete";
        // The reverse of Drafts: the read state can change, but nothing can be deleted, archived
        // or moved.
        QTest::newRow("Outbox: no delete") << kOutbox << true << false << true << "mailMarkRead";
        QTest::newRow("nothing targeted: nothing") << kInbox << false << false << false << "";
        // Emptying acts on the folder and not on targets, so it is the one action left when
        // nothing is targeted.
        QTest::newRow("nothing targeted in a non-empty Trash") << kTrash << false << true << false
                                                               << "mailEmptyTrash";
    }
    void toolbarByFolder()
    {
        QFETCH(EmailFolder, folder);
        QFETCH(bool, targets);
        QFETCH(bool, emptiable);
        QFETCH(bool, unread);
        QTEST(actionKeys(mailToolbarActions(folder, targets, emptiable, unread)), "actions");
    }

    void toolbarWidthAddsEachLabelAndItsFrame()
    {
        QFont button;
        button.setPixelSize(14);
        button.setWeight(QFont::Medium);
        QFont action;
        action.setPixelSize(14);
        const double newMail = QFontMetricsF(button).horizontalAdvance(QStringLiteral("New mail"));
        // With no actions the width is the button's text plus 78, which gives the base for the
        // next check.
        QCOMPARE(mailToolbarWidth(QStringLiteral("New mail"), button, {}, action), newMail + 78);
        const QFontMetricsF actions(action);
        // Each action adds its own text and 56, so two add 112 besides their texts. They are
        // measured in the action font, not in the button's heavier one.
        QCOMPARE(mailToolbarWidth(QStringLiteral("New mail"), button, {QStringLiteral("Delete"), QStringLiteral("Move")},
                                  action),
                 newMail + 78 + actions.horizontalAdvance(QStringLiteral("Delete")) + 56
                     + actions.horizontalAdvance(QStringLiteral("Move")) + 56);
    }

    // An entry that cannot be used now stays in the menu without its "+", while one that does not
    // belong to the folder is missing altogether. Replies need exactly one target, and marking as
    // read needs an unread one.
    void moreMenu_data()
    {
        QTest::addColumn<EmailFolder>("folder");
        QTest::addColumn<int>("targets");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("entries"); // value, "+" when enabled; "|" a divider
        QTest::newRow("Inbox, one unread target")
            << kInbox << 1 << true << "reply+ reply-all+ forward+ | read+ unread+ | archive+ move+ | select+ clear";
        QTest::newRow("two targets: no replies")
            << kInbox << 2 << false << "reply reply-all forward | read unread+ | archive+ move+ | select+ clear";
        // The move group goes together with its divider, so no two dividers stand side by side.
        QTest::newRow("Drafts: no replies, no read state, no moves")
            << kDrafts << 1 << true << "reply reply-all forward | read unread | select+ clear";
        QTest::newRow("Trash restores") << kTrash << 1 << false
                                        << "reply+ reply-all+ forward+ | read unread+ | restore+ archive+ move+ | "
                                           "select+ clear";
        QTest::newRow("Archive has no archive")
            << kArchive << 0 << false << "reply reply-all forward | read unread | move | select+ clear";
    }
    void moreMenu()
    {
        QFETCH(EmailFolder, folder);
        QFETCH(int, targets);
        QFETCH(bool, unread);
        QStringList shown;
        // The two fixed flags at the end are why each row expects "select+ clear": selecting all
        // is enabled and clearing is not. An entry with an empty value is a divider.
        for (const MailMoreMenuEntry& entry : mailMoreMenu(folder, targets, unread, true, false))
            shown << (entry.value.isEmpty() ? QStringLiteral("|") : entry.value + (entry.enabled ? "+" : ""));
        QTEST(shown.join(QLatin1Char(' ')), "entries");
    }

    void folderNames_data()
    {
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QString>("current"); // empty: a new folder
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("result");
        QTest::newRow("\" INBOX \" is taken") << QStringList{} << "" << " INBOX " << true << false << "INBOX";
        QTest::newRow("a new name") << QStringList{"Work"} << "" << "  Travel " << false << true << "Travel";
        QTest::newRow("blank") << QStringList{} << "" << "   " << false << false << "";
        // The folder's own name does not count as taken during a rename, so a change of case alone
        // is valid.
        QTest::newRow("Work to work, no WORK") << QStringList{"Work"} << "Work" << "work " << false << true
                                               << "work";
        // Only the exact current name "Work" is left out. "WORK" stays taken and blocks "work",
        // which would be missed if the current name were removed without regard to case.
        QTest::newRow("Work to work beside WORK") << QStringList{"Work", "WORK"} << "Work" << "work" << true
                                                  << false << "work";
        // Taken and valid are separate answers: an unchanged name is not taken, but there is
        // nothing to rename.
        QTest::newRow("Work unchanged") << QStringList{"Work"} << "Work" << "Work" << false << false << "Work";
        QTest::newRow("another named folder's name") << QStringList{"Work", "Travel"} << "" << "travel" << true
                                                     << false << "travel";
    }
    void folderNames()
    {
        QFETCH(QStringList, named);
        QFETCH(QString, current);
        QFETCH(QString, typed);
        // An empty current name stands for a new folder and is passed as no name, so nothing is
        // left out of the taken set.
        const QSet<QString> taken =
            mailTakenFolderNames(kSystemLabels, named, current.isEmpty() ? std::nullopt : std::optional(current));
        MailFolderNameDialogState dialog;
        // The set's order is unspecified, which does no harm because the dialog's answers are
        // compared, never the list itself.
        dialog.setTakenNames(QStringList(taken.begin(), taken.end()));
        dialog.setCurrentName(current);
        dialog.setText(typed);
        QTEST(dialog.taken(), "taken");
        QTEST(dialog.valid(), "valid");
        // The result is trimmed but keeps its case, as in " INBOX " giving "INBOX", although the
        // taken check ignores case.
        QTEST(dialog.result(), "result");
    }

    void folderTooltip()
    {
        QCOMPARE(mailFolderTooltip(QStringLiteral("Label"), 12), QStringLiteral("Label (12)"));
        // A count of zero drops the parentheses as well, leaving the bare label.
        QCOMPARE(mailFolderTooltip(QStringLiteral("Label"), 0), QStringLiteral("Label"));
    }

    // A step is 24 either way, held to the limits, and the texts are whole numbers: 219.6 reads
    // 220, with 243.6 and 195.6 reading 244 and 196.
    void dividerValues_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("increased");
        QTest::addColumn<QString>("decreased");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        // limits 64 .. 440
        QTest::newRow("219.6 reads 220") << 219.6 << "220" << "244" << "196" << true << true;
        QTest::newRow("at the maximum: no increase") << 440.0 << "440" << "440" << "416" << false << true;
        // A full step down would give 46, so the value stops at 64. Decreasing stays possible
        // because the divider can still move by 6.
        QTest::newRow("near the minimum") << 70.0 << "70" << "94" << "64" << true << true;
        QTest::newRow("at the minimum: no decrease") << 64.0 << "64" << "88" << "64" << true << false;
    }
    void dividerValues()
    {
        QFETCH(double, position);
        const MailPaneDividerValues values = mailPaneDividerValues(position, 64, 440);
        QTEST(values.value, "value");
        QTEST(values.increased, "increased");
        QTEST(values.decreased, "decreased");
        QTEST(values.canIncrease, "up");
        QTEST(values.canDecrease, "down");
    }
};

} // namespace mail_workspace_layout_test

using mail_workspace_layout_test::MailWorkspaceLayoutTest;
MERVANTA_TEST_MAIN(MailWorkspaceLayoutTest)

#include "tst_mail_workspace_layout.moc"
