#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/x_display.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

// A new user reaches the mail page: in the real root view and services on a
// display of its own, against the local core, the folder pane lists Inbox,
// a folder is created through its dialog and shown, and "New mail" opens
// the composer in the reading pane's place. The window program
// (MERVANTA_EXECUTABLE) tells where its items stand; the pointer and the
// keyboard are xdotool's.

namespace {

// One item as the window program reports it: its place in the window and
// the properties asked for.
struct Seen {
    QRectF rect;
    QJsonObject properties;
    QString text() const { return properties.value(QStringLiteral("text")).toString(); }
    QPoint center() const { return rect.center().toPoint(); }
};

} // namespace

class TestHostMailFrameE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;
    XServer display;
    int asked = 0;

    QProcessEnvironment displayEnv() const
    {
        QProcessEnvironment env = root.environment(QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.name);
        // Dates, times and the week's first day as in the United States.
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LANGUAGE"));
        return env;
    }

    // The visible items called `name`, as the window shows them now.
    QList<Seen> find(HostProcess& app, const QString& name, const QStringList& properties = {})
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
                const QJsonArray items =
                    QJsonDocument::fromJson(output.mid(at + tag.size(), end - at - tag.size()).toUtf8()).array();
                QList<Seen> seen;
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

    // Polls `find` until `accept` takes what it saw, for up to `ms`.
    std::optional<QList<Seen>> waitFor(HostProcess& app, const QString& name, const QStringList& properties,
                                       const std::function<bool(const QList<Seen>&)>& accept, int ms = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        QList<Seen> seen;
        do {
            seen = find(app, name, properties);
            if (accept(seen))
                return seen;
            QTest::qWait(100);
        } while (waited.elapsed() < scaledWait(ms));
        QStringList said;
        for (const Seen& item : seen)
            said << QString::fromUtf8(QJsonDocument(item.properties).toJson(QJsonDocument::Compact));
        qWarning("%s: not as awaited; seen: %s", qPrintable(name), qPrintable(said.join(' ')));
        return std::nullopt;
    }

    // Does `act` until `name` shows as `accept` wants, up to `attempts`
    // times: for presses a busy machine can lose while the window settles,
    // and which do no harm once they took effect.
    bool actUntil(HostProcess& app, const std::function<bool()>& act, const QString& name,
                  const std::function<bool(const QList<Seen>&)>& accept, int attempts = 5, int ms = 8000)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (act() && waitFor(app, name, {}, accept, ms))
                return true;
        }
        return false;
    }

    // The items called `name` once `accept` takes them and they stand still
    // (the same places twice in a row): a pane still sliding in or a menu
    // still opening would take a press somewhere else.
    std::optional<QList<Seen>> waitStill(HostProcess& app, const QString& name, const QStringList& properties,
                                         const std::function<bool(const QList<Seen>&)>& accept)
    {
        std::optional<QList<Seen>> last;
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::optional<QList<Seen>> seen = waitFor(app, name, properties, accept);
            if (!seen)
                return std::nullopt;
            const auto same = [&] {
                if (!last || last->size() != seen->size())
                    return false;
                for (qsizetype i = 0; i < seen->size(); ++i) {
                    if ((*last)[i].rect != (*seen)[i].rect)
                        return false;
                }
                return true;
            };
            if (same())
                return seen;
            last = std::move(seen);
            QTest::qWait(150);
        }
        return std::nullopt;
    }

    static bool any(const QList<Seen>& seen) { return !seen.isEmpty(); }
    static bool none(const QList<Seen>& seen) { return seen.isEmpty(); }
    static std::function<bool(const QList<Seen>&)> count(qsizetype n)
    {
        return [n](const QList<Seen>& seen) { return seen.size() == n; };
    }
    static std::function<bool(const QList<Seen>&)> showing(const QString& text)
    {
        return [text](const QList<Seen>& seen) {
            return std::any_of(seen.begin(), seen.end(), [&](const Seen& item) { return plain(item.text()) == text; });
        };
    }
    // Texts with the locale's narrow and no-break spaces as plain spaces.
    static QString plain(QString text)
    {
        return text.replace(QChar(0x202f), QLatin1Char(' ')).replace(QChar(0x00a0), QLatin1Char(' '));
    }

    // Starts the program on the user's profile and opens the mail page;
    // empty when it could not.
    std::unique_ptr<HostProcess> openMail(const QProcessEnvironment& env, Window& window)
    {
        auto app = std::make_unique<HostProcess>(root.profile("user"), root.service(), env);
        app->start();
        if (app->waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty()) {
            qWarning("no conversations shown: %s", app->output().constData());
            return {};
        }
        bool found = false;
        for (int attempt = 0; attempt < 5 && !found; ++attempt)
            found = window.find();
        if (!found)
            return {};
        app->process().write("go /mail\n");
        if (!waitStill(*app, QStringLiteral("folderRow_Inbox"), {}, count(1)))
            return {};
        return app;
    }

    // Ends a run as a user closes the program, so that a later start finds
    // everything it wrote.
    static void close(std::unique_ptr<HostProcess>& app)
    {
        app->process().closeWriteChannel();
        app->process().waitForFinished(scaledWait(20000));
        app.reset();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        if (const std::optional<QString> missing = missingTool({"Xvfb", "xdotool"}))
            QSKIP(qPrintable(*missing + QStringLiteral(" is not installed")));
        QVERIFY(display.start());

        // A new user: signed up on the local core, the account open in the
        // profile.
        const QString notOpen = root.openAccount(QStringLiteral(MERVANTA_OPEN_ACCOUNT), QStringLiteral("user"));
        QVERIFY2(notOpen.isEmpty(), qPrintable(notOpen));
    }

    void newFolderAndNewMail()
    {
        const QProcessEnvironment env = displayEnv();
        Window window{env, {}};
        std::unique_ptr<HostProcess> app = openMail(env, window);
        QVERIFY(app);
        QVERIFY(waitStill(*app, QStringLiteral("emptyReading"), {}, count(1)));

        // A new folder, named in its dialog, is created and shown.
        const std::optional<QList<Seen>> newFolder = waitStill(*app, QStringLiteral("newFolderRow"), {}, count(1));
        QVERIFY(newFolder);
        QVERIFY(actUntil(*app, [&] { return window.click(newFolder->first().center()); },
                         QStringLiteral("folderNameField"), count(1), 3));
        QVERIFY(waitStill(*app, QStringLiteral("folderNameField"), {}, count(1)));
        QVERIFY(window.type(QStringLiteral("Trips")));
        QVERIFY(window.key(QStringLiteral("Return")));
        QVERIFY(waitFor(*app, QStringLiteral("folderRow_Trips"), {}, count(1)));
        QVERIFY(waitFor(*app, QStringLiteral("folderNameField"), {}, none));

        // "New mail" puts the composer in the reading pane's place.
        const std::optional<QList<Seen>> newMail = waitStill(*app, QStringLiteral("newMailButton"), {}, count(1));
        QVERIFY(newMail);
        QVERIFY(actUntil(*app, [&] { return window.click(newMail->first().center()); },
                         QStringLiteral("composerSlot"), count(1), 3));
        QVERIFY(waitFor(*app, QStringLiteral("emptyReading"), {}, none));
        QVERIFY2(!app->output().contains("qrc:/"), app->output().constData());
        close(app);
    }
};

QTEST_GUILESS_MAIN(TestHostMailFrameE2e)
#include "tst_host_mail_frame_e2e.moc"
