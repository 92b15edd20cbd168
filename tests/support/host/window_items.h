#pragma once

#include "tests/support/host/host_process.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

// The items of a window program's windows (tests/host/root_view_window.cpp)
// as its answers tell them: where an item stands and what it shows, the
// way a person reads the screen before pressing there.

// One item as the window program reports it: its place in its window and
// the properties asked for.
struct SeenItem {
    QRectF rect;
    QJsonObject properties;
    QString text() const { return properties.value(QStringLiteral("text")).toString(); }
    QPoint center() const { return rect.center().toPoint(); }
};
using SeenItems = QList<SeenItem>;
using AcceptItems = std::function<bool(const SeenItems&)>;

inline AcceptItems itemCount(qsizetype n)
{
    return [n](const SeenItems& seen) { return seen.size() == n; };
}
inline bool anyItem(const SeenItems& seen)
{
    return !seen.isEmpty();
}
inline bool noItem(const SeenItems& seen)
{
    return seen.isEmpty();
}

// A text with the locale's narrow and no-break spaces as plain spaces (how
// dates and times are written in English).
inline QString plainText(QString text)
{
    return text.replace(QChar(0x202f), QLatin1Char(' ')).replace(QChar(0x00a0), QLatin1Char(' '));
}

// Accepts items of which one shows `text` (spaces made plain).
inline AcceptItems showingText(const QString& text)
{
    return [text](const SeenItems& seen) {
        return std::any_of(seen.begin(), seen.end(), [&](const SeenItem& item) { return plainText(item.text()) == text; });
    };
}

// Accepts one item whose property `name` is true ("activeFocus", "enabled").
inline AcceptItems oneWith(const QString& name, bool value = true)
{
    return [name, value](const SeenItems& seen) {
        return seen.size() == 1 && seen[0].properties.value(name).toBool() == value;
    };
}

class WindowItems {
public:
    // `command` is the program's command that lists items: "find" for the
    // main window, "popout" for the other top-level windows.
    explicit WindowItems(HostProcess& app, QString command = QStringLiteral("find"))
        : m_app(app), m_command(std::move(command))
    {
    }

    // The visible items called `name` as the window shows them now (the
    // property "text" when none is named).
    SeenItems find(const QString& name, const QStringList& properties = {})
    {
        const int asked = ++nextQuestion();
        const QString tag = QStringLiteral("probe %1 ").arg(asked);
        m_app.process().write(
            QStringLiteral("%1 %2 %3 %4\n").arg(m_command).arg(asked).arg(name, properties.join(' ')).toUtf8());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < scaledWait(20000)) {
            const QString output = QString::fromUtf8(m_app.output());
            const qsizetype at = output.lastIndexOf(tag);
            const qsizetype end = at < 0 ? -1 : output.indexOf(QLatin1Char('\n'), at);
            if (end >= 0) {
                const QJsonArray items =
                    QJsonDocument::fromJson(output.mid(at + tag.size(), end - at - tag.size()).toUtf8()).array();
                SeenItems seen;
                for (const QJsonValue& value : items) {
                    const QJsonObject item = value.toObject();
                    seen.append({QRectF(item["x"].toDouble(), item["y"].toDouble(), item["w"].toDouble(),
                                        item["h"].toDouble()),
                                 item});
                }
                return seen;
            }
            m_app.process().waitForReadyRead(50);
        }
        qWarning("the window program did not answer %s", qPrintable(tag));
        return {};
    }

    // Polls `find` until `accept` takes what it saw, for up to `ms`.
    std::optional<SeenItems> waitFor(const QString& name, const QStringList& properties, const AcceptItems& accept,
                                     int ms = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        SeenItems seen;
        do {
            seen = find(name, properties);
            if (accept(seen))
                return seen;
            QTest::qWait(100);
        } while (waited.elapsed() < scaledWait(ms));
        QStringList said;
        for (const SeenItem& item : seen)
            said << QString::fromUtf8(QJsonDocument(item.properties).toJson(QJsonDocument::Compact));
        qWarning("%s: not as awaited; seen: %s", qPrintable(name), qPrintable(said.join(' ')));
        return std::nullopt;
    }

    // The items once `accept` takes them and they stand still (the same
    // places twice in a row): a pane still sliding in or a popup still
    // opening would take a press somewhere else.
    std::optional<SeenItems> waitStill(const QString& name, const QStringList& properties = {},
                                       const AcceptItems& accept = itemCount(1), int ms = 20000)
    {
        std::optional<SeenItems> last;
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::optional<SeenItems> seen = waitFor(name, properties, accept, ms);
            if (!seen)
                return std::nullopt;
            const bool same = last && last->size() == seen->size()
                              && std::equal(seen->begin(), seen->end(), last->begin(),
                                            [](const SeenItem& a, const SeenItem& b) { return a.rect == b.rect; });
            if (same)
                return seen;
            last = std::move(seen);
            QTest::qWait(150);
        }
        return std::nullopt;
    }

    // Does `act` until `name` shows as `accept` wants, up to `attempts`
    // times: for presses a busy machine can lose while the window settles,
    // and which do no harm once they took effect.
    bool actUntil(const std::function<bool()>& act, const QString& name, const QStringList& properties,
                  const AcceptItems& accept, int attempts = 5, int ms = 8000)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (act() && waitFor(name, properties, accept, ms))
                return true;
        }
        return false;
    }

    // Goes to `route` as a link of the program takes the router there (the
    // window program's "go" command), until `landmark` stands still.
    bool goTo(const QString& route, const QString& landmark)
    {
        m_app.process().write(QStringLiteral("go %1\n").arg(route).toUtf8());
        return waitStill(landmark).has_value();
    }

private:
    // Questions are numbered across all windows of a test: an answer's tag
    // then names one question only.
    static int& nextQuestion()
    {
        static int asked = 0;
        return asked;
    }

    HostProcess& m_app;
    QString m_command;
};
