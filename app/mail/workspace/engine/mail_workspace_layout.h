#pragma once

// The mail workspace's arithmetic, free of views: the responsive layout
// (narrow, inline folders, single pane, top bar), the folder strip's and the
// message list's widths with their limits, the folder pane's compact and
// label thresholds, the toolbar's actions by folder and the width at which
// they show with labels, the more menu's entries, the taken folder names
// and the folder-name check, and the pane divider's accessible values.
// Text widths are measured with QFontMetricsF in the fonts given.

#include "api/mail/email_folder.h"

#include <QFont>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace mervanta {

// Below this width the workspace is one pane with a folder drawer.
inline constexpr double mailNarrowWidth = 720;
// A window narrower than this shows the narrow top bar instead of the toolbar.
inline constexpr double mailTopBarWindowWidth = 800;
// From this width the message list's default is the wider one.
inline constexpr double mailWideWidth = 1180;
inline constexpr double mailPaneDividerWidth = 10;
inline constexpr double mailFolderMinWidth = 64;
inline constexpr double mailFolderDefaultWidth = 220;
inline constexpr double mailFolderMaxWidth = 440;
// One keyboard or accessibility step of a pane divider.
inline constexpr double mailPaneDividerStep = 24;

struct MailWorkspaceLayout {
    bool narrow = false;
    bool foldersInline = false;
    double largestFolderWidth = mailFolderDefaultWidth;
    double folderWidth = mailFolderDefaultWidth;
    bool singlePane = false;
    bool topBar = false;
    bool wide = false;
};

// `width` is what the page's parent gives it, `windowWidth` the window's;
// `storedFolderWidth` the folder pane width the store holds.
MailWorkspaceLayout mailWorkspaceLayout(double width, double windowWidth, bool foldersVisible,
                                        double storedFolderWidth);

// The largest folder strip width in a workspace `width` wide.
double mailLargestFolderWidth(double width);

// The side-by-side list and reader in `rightWidth` (what the folder strip
// leaves); `wide` chooses the list's default (350, else 290).
struct MailListSplit {
    double smallest = 0;
    double largest = 0;
    double shown = 0;
};
MailListSplit mailListSplit(double rightWidth, bool wide, std::optional<double> storedWidth);

// The folder pane's thresholds: compact below `compact`, labels from
// `labels` on.
struct MailFolderMeasure {
    QString label;
    qint64 count = 0;
    bool named = false;
    friend bool operator==(const MailFolderMeasure&, const MailFolderMeasure&) = default;
};
struct MailFolderThresholds {
    double compact = 0;
    double labels = 0;
};
MailFolderThresholds mailFolderThresholds(const QList<MailFolderMeasure>& folders, const QFont& countFont,
                                          const QFont& labelFont);

// The toolbar's command actions, in their order.
enum class MailToolbarAction { emptyTrash, remove, restore, archive, move, markRead, markUnread };

struct MailToolbarItem {
    MailToolbarAction action;
    // The catalogue key of the label, and the icon's name.
    const char* labelKey;
    const char* icon;
};

// The actions present in `folder`: `targets` is whether any conversation is
// targeted, `emptiable` whether this is a non-empty Trash, `anyUnread`
// whether a target has unread mail.
QList<MailToolbarItem> mailToolbarActions(const EmailFolder& folder, bool targets, bool emptiable, bool anyUnread);

// The width from which the toolbar's actions show with their labels: the
// "New mail" button's label in `buttonFont` plus its frame, and each
// action's label in `actionFont` plus its frame.
double mailToolbarWidth(const QString& newMailLabel, const QFont& buttonFont, const QStringList& actionLabels,
                        const QFont& actionFont);

// One entry of the more menu: a divider when `value` is empty.
struct MailMoreMenuEntry {
    QString value;
    const char* labelKey = nullptr;
    bool enabled = false;
};

QList<MailMoreMenuEntry> mailMoreMenu(const EmailFolder& folder, int targets, bool anyUnread, bool hasItems,
                                  bool hasSelection);

// The names a new or renamed folder may not take: the system folders'
// labels and the named folders except `except` (compared exactly), each
// trimmed and lower-cased.
QSet<QString> mailTakenFolderNames(const QStringList& systemLabels, const QStringList& namedFolders,
                                   const std::optional<QString>& except = std::nullopt);

// A folder name being typed: `taken` when its trimmed, lower-cased form is
// taken; `valid` when the trimmed text is not empty, not taken and differs
// from `current` (a rename's present name).
struct MailFolderNameCheck {
    bool taken = false;
    bool valid = false;
};
MailFolderNameCheck mailCheckFolderName(const QString& text, const QSet<QString>& taken,
                                        const std::optional<QString>& current);

// A folder row's tooltip: the label, with " (count)" from a count of 1.
QString mailFolderTooltip(const QString& label, qint64 count);

// What assistive technology reads of a pane divider.
struct MailPaneDividerValues {
    QString value;
    QString increased;
    QString decreased;
    bool canIncrease = false;
    bool canDecrease = false;
};
MailPaneDividerValues mailPaneDividerValues(double position, double minimum, double maximum);

} // namespace mervanta
