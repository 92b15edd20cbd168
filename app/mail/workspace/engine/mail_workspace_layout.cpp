/*
 * Computes the mail workspace's sizes, menus and name checks from plain values, keeping no state
 * between calls. Pane widths flow from the outside in: the page width limits the folder strip, and
 * what the strip leaves decides whether list and reader fit side by side. The toolbar and the more
 * menu apply similar folder rules differently, the toolbar leaving out actions that do not apply
 * while the menu mostly disables them. Folder names are compared trimmed and lower-cased, so the
 * set of taken names and the check must normalise alike.
 */
#include "app/mail/workspace/engine/mail_workspace_layout.h"

#include "app/mail/engine/mail_models.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace mervanta {

namespace mail_layout_detail {

// A clamp that tolerates a lower bound above the upper one (the lower wins),
// as a narrow window can make the limits cross.
double layoutClamp(double value, double lower, double upper)
{
    // std::clamp is undefined when the limits cross; here a value of 100 with limits 200 and 150
    // gives 200.
    return std::max(lower, std::min(value, upper));
}

bool layoutIsTrash(const EmailFolder& folder)
{
    return std::holds_alternative<EmailFolder::Trash>(folder.value);
}

bool layoutIsOutbox(const EmailFolder& folder)
{
    return std::holds_alternative<EmailFolder::Outbox>(folder.value);
}

bool layoutIsArchive(const EmailFolder& folder)
{
    return std::holds_alternative<EmailFolder::Archived>(folder.value);
}

} // namespace mail_layout_detail

using namespace mail_layout_detail;

double mailLargestFolderWidth(double width)
{
    // Keeps 320 for the rest of the page: a width of 700 allows 380, while 500 would leave 180 and
    // is raised to the default 220.
    return layoutClamp(width - 320, mailFolderDefaultWidth, mailFolderMaxWidth);
}

MailWorkspaceLayout mailWorkspaceLayout(double width, double windowWidth, bool foldersVisible,
                                        double storedFolderWidth)
{
    MailWorkspaceLayout layout;
    layout.narrow = width < mailNarrowWidth;
    layout.foldersInline = !layout.narrow && foldersVisible;
    layout.largestFolderWidth = mailLargestFolderWidth(width);
    layout.folderWidth = layoutClamp(storedFolderWidth, mailFolderMinWidth, layout.largestFolderWidth);
    const double beside = layout.foldersInline ? layout.folderWidth + mailPaneDividerWidth : 0;
    // Only an inline folder strip takes space. At width 800 with a 220 strip, 800 - 230 = 570
    // forces a single pane; with the folders hidden, the full 800 does not.
    layout.singlePane = layout.narrow || width - beside < 600;
    // This one test uses the window's width, not the page's, so the two can switch at different
    // moments.
    layout.topBar = windowWidth < mailTopBarWindowWidth;
    layout.wide = width >= mailWideWidth;
    return layout;
}

MailListSplit mailListSplit(double rightWidth, bool wide, std::optional<double> storedWidth)
{
    // Each side is promised up to 45% of the space without the divider, capped at 200 for the list
    // and 320 for the reader. With 410 available the share is 180, so the list may span 180 to 220
    // and a preferred 290 shows as 220. With 810 the range is 200 to 480.
    const double share = 0.45 * (rightWidth - mailPaneDividerWidth);
    MailListSplit split;
    split.smallest = layoutClamp(share, 0, 200);
    split.largest =
        layoutClamp(rightWidth - mailPaneDividerWidth - layoutClamp(share, 0, 320), split.smallest, 600);
    const double preferred = storedWidth.value_or(wide ? 350 : 290);
    split.shown = layoutClamp(preferred, split.smallest, split.largest);
    return split;
}

MailFolderThresholds mailFolderThresholds(const QList<MailFolderMeasure>& folders, const QFont& countFont,
                                          const QFont& labelFont)
{
    const QFontMetricsF counts(countFont);
    const QFontMetricsF labels(labelFont);
    double widestCount = 0;
    double widestLabel = 0;
    for (const MailFolderMeasure& folder : folders) {
        double count = folder.count >= 1 ? counts.horizontalAdvance(QString::number(folder.count)) : 0;
        if (folder.named)
            count += 28; // the options button
        widestCount = std::max(widestCount, count);
        // The label is paired with its own row's count, not the widest one. A single named folder
        // with a 100 wide label and a 20 wide count gives 48 + 85 = 133 for compact and 148 + 85 =
        // 233 for labels.
        widestLabel = std::max(widestLabel, labels.horizontalAdvance(folder.label) + count);
    }
    return MailFolderThresholds{widestCount + 85, widestLabel + 85};
}

QList<MailToolbarItem> mailToolbarActions(const EmailFolder& folder, bool targets, bool emptiable, bool anyUnread)
{
    QList<MailToolbarItem> items;
    // Emptying acts on the whole folder, so it is offered before the check for targets.
    if (emptiable)
        items.append({MailToolbarAction::emptyTrash, "mailEmptyTrash", "delete_sweep"});
    if (!targets)
        return items;
    if (!layoutIsOutbox(folder))
        items.append({MailToolbarAction::remove, layoutIsTrash(folder) ? "mailDeletePermanently" : "delete", "delete"});
    if (layoutIsTrash(folder))
        items.append({MailToolbarAction::restore, "mailRestore", "restore_from_trash"});
    if (MailFolder::movable(folder) && !layoutIsArchive(folder))
        items.append({MailToolbarAction::archive, "mailArchive", "archive"});
    if (MailFolder::movable(folder))
        items.append({MailToolbarAction::move, "mailMove", "drive_file_move"});
    if (!MailFolder::isDrafts(folder)) {
        // A mix of read and unread targets offers only marking as read.
        if (anyUnread)
            items.append({MailToolbarAction::markRead, "mailMarkRead", "mail_read"});
        else
            items.append({MailToolbarAction::markUnread, "mailMarkUnread", "mail_unread"});
    }
    return items;
}

double mailToolbarWidth(const QString& newMailLabel, const QFont& buttonFont, const QStringList& actionLabels,
                        const QFont& actionFont)
{
    // The button's frame adds 78 and each action's frame 56. A 70 wide button label with two 50
    // wide action labels needs 148 + 212 = 360.
    double width = QFontMetricsF(buttonFont).horizontalAdvance(newMailLabel) + 42 + 24 + 12;
    const QFontMetricsF actions(actionFont);
    for (const QString& label : actionLabels)
        width += actions.horizontalAdvance(label) + 40 + 16;
    return width;
}

QList<MailMoreMenuEntry> mailMoreMenu(const EmailFolder& folder, int targets, bool anyUnread, bool hasItems,
                                  bool hasSelection)
{
    // Replying and forwarding need exactly one target, marking needs at least one, and drafts
    // allow neither.
    const bool single = targets == 1 && !MailFolder::isDrafts(folder);
    const bool some = targets >= 1 && !MailFolder::isDrafts(folder);
    const bool movableTargets = targets >= 1 && MailFolder::movable(folder);
    // These entries are present in every folder and only their enabled flag varies; the empty one
    // is a divider.
    QList<MailMoreMenuEntry> entries{
        {QStringLiteral("reply"), "reply", single},
        {QStringLiteral("reply-all"), "mailReplyAll", single},
        {QStringLiteral("forward"), "forward", single},
        {},
        {QStringLiteral("read"), "mailMarkRead", some && anyUnread},
        {QStringLiteral("unread"), "mailMarkUnread", some},
    };
    if (MailFolder::movable(folder)) {
        entries.append(MailMoreMenuEntry{});
        if (layoutIsTrash(folder))
            entries.append({QStringLiteral("restore"), "mailRestore", movableTargets});
        if (!layoutIsArchive(folder))
            entries.append({QStringLiteral("archive"), "mailArchive", movableTargets});
        entries.append({QStringLiteral("move"), "mailMoveTo", movableTargets});
    }
    entries.append(MailMoreMenuEntry{});
    entries.append({QStringLiteral("select"), "mailSelectAll", hasItems});
    entries.append({QStringLiteral("clear"), "mailClearSelection", hasSelection});
    return entries;
}

QSet<QString> mailTakenFolderNames(const QStringList& systemLabels, const QStringList& namedFolders,
                                   const std::optional<QString>& except)
{
    QSet<QString> taken;
    for (const QString& label : systemLabels)
        taken.insert(label.trimmed().toLower());
    for (const QString& name : namedFolders) {
        // Skipping the present name lets a rename change only its case: "Work" to "work" is not
        // blocked by itself.
        if (except && name == *except)
            continue;
        taken.insert(name.trimmed().toLower());
    }
    return taken;
}

MailFolderNameCheck mailCheckFolderName(const QString& text, const QSet<QString>& taken,
                                        const std::optional<QString>& current)
{
    const QString trimmed = text.trimmed();
    MailFolderNameCheck check;
    check.taken = taken.contains(trimmed.toLower());
    // The comparison with the present name is case-sensitive, so "work" is valid for "Work", but
    // retyping "Work" with extra spaces is not.
    check.valid = !trimmed.isEmpty() && !check.taken && (!current || trimmed != *current);
    return check;
}

QString mailFolderTooltip(const QString& label, qint64 count)
{
    if (count < 1)
        return label;
    return label + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

MailPaneDividerValues mailPaneDividerValues(double position, double minimum, double maximum)
{
    const auto text = [](double value) { return QString::number(static_cast<qint64>(std::round(value))); };
    MailPaneDividerValues values;
    values.value = text(position);
    // The neighbouring values stop at the limits: position 430 with a maximum of 440 reads 440 as
    // increased and 406 as decreased.
    values.increased = text(layoutClamp(position + mailPaneDividerStep, minimum, maximum));
    values.decreased = text(layoutClamp(position - mailPaneDividerStep, minimum, maximum));
    // The unrounded position is compared, so 439.8 reads as "440" yet can still increase to 440.
    values.canIncrease = position < maximum;
    values.canDecrease = position > minimum;
    return values;
}

} // namespace mervanta
