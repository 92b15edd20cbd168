#pragma once

#include "tests/support/host/screen_colours.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/x_display.h"

#include <QByteArray>
#include <QColor>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

// What the end-to-end runs press and read in the program's wide layout: the
// 320-pixel side panel with its navigation bar at the foot, and the pane
// right of it where chats, pages and viewers show.
namespace wide_layout {

constexpr int kSidePanelWidth = 320;

inline QRect sidePanel(const QSize& window)
{
    return {0, 0, kSidePanelWidth, window.height()};
}

// The pane right of the side panel.
inline QRect mainPane(const QSize& window)
{
    return {kSidePanelWidth, 0, window.width() - kSidePanelWidth, window.height()};
}

inline QPoint mainPaneCentre(const QSize& window)
{
    return {kSidePanelWidth + (window.width() - kSidePanelWidth) / 2, window.height() / 2};
}

// The tabs of the side panel's navigation bar.
inline QPoint chatsTab(const QSize& window)
{
    return {kSidePanelWidth / 6, window.height() - 28};
}
inline QPoint contactsTab(const QSize& window)
{
    return {kSidePanelWidth * 3 / 8, window.height() - 28};
}
inline QPoint settingsTab(const QSize& window)
{
    return {kSidePanelWidth * 5 / 6, window.height() - 28};
}

// A chat's input field at the foot of the main pane.
inline QPoint inputField(const QSize& window)
{
    return {kSidePanelWidth + (window.width() - kSidePanelWidth) / 2, window.height() - 41};
}

// The side panel's round add button, above the navigation bar.
inline QPoint addButton(const QSize& window)
{
    return {kSidePanelWidth - 8 - 28, window.height() - 56 - 16 - 28};
}

// The media viewers draw on black, where the chat shows its light top bar:
// the pane's top right corner (the viewer's buttons stand on the left, and a
// wide picture may reach the pane's sides).
inline bool viewerShown(const QImage& frame)
{
    if (frame.isNull())
        return false;
    const QColor colour = frame.pixelColor(frame.width() - 8, 8);
    return colour.red() < 40 && colour.green() < 40 && colour.blue() < 40;
}

} // namespace wide_layout

// The magenta of the test pictures sent between the windows, which nothing
// else in the windows shows, so that their thumbnails are found by colour.
inline bool isMagenta(const QColor& colour)
{
    return colour.red() > 150 && colour.blue() > 150 && colour.green() < 90;
}

// The words in `area` of the window as it shows now (all of it when empty).
inline QList<Word> wordsOn(const Window& window, const QString& shot, const QRect& area = {})
{
    const QImage image = window.grab(shot);
    if (image.isNull())
        return {};
    return readWords(image, area);
}

// How a word read off the screen matches a text (in any letter case).
enum class WordMatch {
    whole,    // the word is the text
    contains, // the word contains the text
};

// The lowest word matching `text` in `area` of the window (the main pane
// when none is given), read off a screenshot.
inline std::optional<Word> lowestWord(const Window& window, const QString& shot, const QString& text,
                                      WordMatch match, std::optional<QRect> area = std::nullopt)
{
    const QImage image = window.grab(shot);
    if (image.isNull())
        return std::nullopt;
    const QList<Word> words = readWords(image, area.value_or(wide_layout::mainPane(image.size())));
    std::optional<Word> lowest;
    for (const Word& word : words) {
        const bool matches = match == WordMatch::whole ? word.text.compare(text, Qt::CaseInsensitive) == 0
                                                       : word.text.contains(text, Qt::CaseInsensitive);
        if (matches && (!lowest || word.box.top() > lowest->box.top()))
            lowest = word;
    }
    return lowest;
}

// Drops `files` on the middle of the chat pane of `window` (whose program
// runs in `env`) as another program drags them there over the X
// drag-and-drop protocol: the program `dragSource`, whose exchange ends
// once the window has taken the drop. What the drag program said when it
// failed, else nothing.
inline QString dropOnChat(const QString& dragSource, const QProcessEnvironment& env, const Window& window,
                          const QString& shot, const QStringList& files)
{
    const QImage chat = window.grab(shot);
    if (chat.isNull())
        return QStringLiteral("no screenshot of the chat");
    QProcess drag;
    drag.setProcessEnvironment(env);
    drag.setProcessChannelMode(QProcess::MergedChannels);
    const QPoint target = wide_layout::mainPaneCentre(chat.size());
    drag.start(dragSource, QStringList{window.id, QString::number(target.x()), QString::number(target.y())} + files);
    if (!drag.waitForFinished(scaledWait(40000)))
        return QStringLiteral("the drag did not end");
    return drag.exitCode() == 0 ? QString() : QString::fromUtf8(drag.readAll());
}

// Presses the Send button of the staged files' panel in the chat pane
// (orange across the card, wider than anything else there), screenshots
// saved as `shot`, until `tookEffect` says the press went through, for up
// to a minute. A click that missed (the panel still coming in) is made
// again; once the files go out the button makes way for the busy line, so
// a second click sends nothing twice. `beforePress`, when given, runs
// before each press and stops the pressing when it returns false.
inline bool pressStagedSend(const Window& window, const QString& shot, const std::function<bool()>& tookEffect,
                            const std::function<bool()>& beforePress = {})
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < scaledWait(60000)) {
        const QImage staged = window.grab(shot);
        const std::optional<QPoint> send =
            staged.isNull() ? std::nullopt : filledRowsCentre(staged, wide_layout::mainPane(staged.size()), isPrimary, 300);
        if (!send) {
            QTest::qWait(200);
            continue;
        }
        if ((beforePress && !beforePress()) || !window.click(*send))
            return false;
        if (tookEffect())
            return true;
    }
    return false;
}

// What a file holds; nothing when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files below `folder` named `name`.
inline QStringList filesNamed(const QString& folder, const QString& name)
{
    QStringList found;
    QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    return found;
}
