#pragma once

#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/x_display.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QtTest>

#include <cstdlib>
#include <optional>

// Placing and answering a call in the real program's windows, read from
// screenshots.

// The chat's call button in the wide layout: last in the top bar over the
// main pane, before an 8-pixel end gap.
inline QPoint callButton(const QSize& window)
{
    return {window.width() - 8 - 22, 28};
}

// The ringing call screen's answer icon.
inline const QColor kAnswerGreen(0x2e, 0x9d, 0x4f);

// Whether a pixel is `colour` give or take anti-aliasing and compression.
inline auto nearColour(QColor colour)
{
    return [colour](const QColor& c) {
        return std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
               std::abs(c.blue() - colour.blue()) < 24;
    };
}

// Presses the call button of the open chat until the call is placed to
// `callee` (a text of the "call_initiated" event line). On a loaded machine
// the chat can still be coming in when the row's press is logged, so the
// button is pressed again while no call was placed (a press where the chat
// has not come yet lands on the empty main pane); once the call screen has
// come, nothing is pressed again. Screenshots go to `shotFile`.
inline bool pressCallButton(const Window& window, HostProcess& app, const QString& shotFile, const QString& callee)
{
    const EventMark calling(app);
    return calling.repeatUntil(
        [&] {
            if (!calling.waitFor({"screen_push|/call|"}, 0).isEmpty())
                return true;
            QTest::qWait(500);
            const QImage chat = window.grab(shotFile);
            return !chat.isNull() && window.click(callButton(chat.size()));
        },
        {QStringLiteral("call_initiated|"), callee}, 10, 3000);
}

// Clicks the answer button (the green call icon) of the ringing call
// screen, read from `ringing` when given, else from a new screenshot in
// `shotFile`. On a loaded machine the screen may still be settling when
// the click lands: while no answer is logged it is read again and, where
// the green icon still shows, clicked again (once answered, the icon is
// gone, so no second click lands).
inline bool answerCall(const Window& window, HostProcess& app, const QString& shotFile, QImage ringing = {})
{
    const EventMark answering(app);
    const bool answered = answering.repeatUntil(
        [&] {
            if (ringing.isNull())
                ringing = window.grab(shotFile);
            const std::optional<QPoint> answer =
                centreOf(ringing, QRect(ringing.width() / 2, ringing.height() / 2, ringing.width() / 2,
                                        ringing.height() / 2),
                         nearColour(kAnswerGreen), 299);
            ringing = QImage();
            return answer.has_value() && window.click(*answer);
        },
        {"call_answered|"}, 6, 4000);
    if (!answered)
        qWarning("no answer logged:\n%s", qPrintable(answering.since()));
    return answered;
}
