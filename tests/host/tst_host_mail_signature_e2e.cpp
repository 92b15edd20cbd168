#include "tests/support/host/host_process.h"
#include "tests/support/host/x_display.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

// A new user's mail signature, as the user makes it: in the real root view
// and services on a display of its own, against the local core, the mail
// settings' signature editor gets a word typed, selected and made bold, and
// a picture pasted from another program; it is saved and shows again, bold
// and with the picture, after a restart. The window program
// (MERVANTA_EXECUTABLE) tells where its items stand and what they hold; the
// pointer and the keyboard are xdotool's.

namespace {

// One item as the window program reports it: its place in the window and
// the properties asked for.
struct Seen {
    QRectF rect;
    QJsonObject properties;
    QPoint center() const { return rect.center().toPoint(); }
};

using Accept = std::function<bool(const QList<Seen>&)>;

bool one(const QList<Seen>& seen)
{
    return seen.size() == 1;
}

// The signature's operations as the editor's state holds them.
QJsonArray bodyOf(const QList<Seen>& seen)
{
    return seen.size() == 1 ? seen[0].properties.value(QStringLiteral("editorState.body")).toArray() : QJsonArray();
}

bool hasBoldWord(const QJsonArray& body, const QString& word)
{
    return std::any_of(body.begin(), body.end(), [&](const QJsonValue& op) {
        return op[QStringLiteral("insert")].toString() == word
               && op[QStringLiteral("attributes")][QStringLiteral("bold")].toBool();
    });
}

bool hasPicture(const QJsonArray& body)
{
    return std::any_of(body.begin(), body.end(), [](const QJsonValue& op) {
        return op[QStringLiteral("insert")][QStringLiteral("image")].toString().startsWith(
            QLatin1String("data:image/"));
    });
}

// The pure red pixels of the pasted picture within `area` of `image`.
int redPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 220 && colour.green() < 40 && colour.blue() < 40)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestHostMailSignatureE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;
    XServer display;
    int asked = 0;

    QProcessEnvironment displayEnv() const
    {
        QProcessEnvironment env = root.environment(QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.name);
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
                                       const Accept& accept, int ms = 20000)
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

    // The one item called `name` once it stands still (the same place twice
    // in a row): a page still sliding in would take a press elsewhere.
    std::optional<Seen> waitStill(HostProcess& app, const QString& name)
    {
        std::optional<QRectF> last;
        for (int attempt = 0; attempt < 40; ++attempt) {
            const std::optional<QList<Seen>> seen = waitFor(app, name, {}, one);
            if (!seen)
                return std::nullopt;
            if (last && *last == seen->first().rect)
                return seen->first();
            last = seen->first().rect;
            QTest::qWait(150);
        }
        return std::nullopt;
    }

    // Does `act` until `name` shows as `accept` wants, up to `attempts`
    // times: for presses a busy machine can lose while the window settles.
    bool actUntil(HostProcess& app, const std::function<bool()>& act, const QString& name,
                  const QStringList& properties, const Accept& accept, int attempts = 5, int ms = 8000)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (act() && waitFor(app, name, properties, accept, ms))
                return true;
        }
        return false;
    }

    // Starts the program on the user's profile and opens the mail settings;
    // empty when it could not.
    std::unique_ptr<HostProcess> openMailSettings(const QProcessEnvironment& env, Window& window)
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
        // No control of the program leads to the mail settings yet (the mail
        // workspace's menu will): the router goes there as that link would.
        app->process().write("go /settings/mail\n");
        if (!waitStill(*app, QStringLiteral("mailEditorText")))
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
        if (const std::optional<QString> missing = missingTool({"Xvfb", "xdotool", "import"}))
            QSKIP(qPrintable(*missing + QStringLiteral(" is not installed")));
        QVERIFY(display.start());
        const QString notOpen = root.openAccount(QStringLiteral(MERVANTA_OPEN_ACCOUNT), QStringLiteral("user"));
        QVERIFY2(notOpen.isEmpty(), qPrintable(notOpen));
    }

    void boldSignatureWithAPastedPictureSurvivesARestart()
    {
        const QProcessEnvironment env = displayEnv();
        const QString word = QStringLiteral("Regards");
        const Accept saved = [&](const QList<Seen>& seen) {
            const QJsonArray body = bodyOf(seen);
            return hasBoldWord(body, word) && hasPicture(body);
        };
        {
            Window window{env, {}};
            std::unique_ptr<HostProcess> app = openMailSettings(env, window);
            QVERIFY(app);

            // The word, typed into the focused editor.
            const std::optional<Seen> editor = waitStill(*app, QStringLiteral("mailEditorText"));
            QVERIFY(editor);
            QVERIFY(actUntil(*app, [&] { return window.click(editor->center()); }, QStringLiteral("mailEditorText"),
                             {QStringLiteral("activeFocus")}, [](const QList<Seen>& seen) {
                                 return seen.size() == 1 && seen[0].properties["activeFocus"].toBool();
                             }));
            QVERIFY(window.type(word));
            QVERIFY(waitFor(*app, QStringLiteral("mailEditorText"), {}, [&](const QList<Seen>& seen) {
                return seen.size() == 1 && seen[0].properties["text"].toString() == word;
            }));

            // All of it selected and made bold from the toolbar.
            QVERIFY(window.key(QStringLiteral("ctrl+a")));
            const std::optional<Seen> bold = waitStill(*app, QStringLiteral("boldButton"));
            QVERIFY(bold);
            QVERIFY(window.click(bold->center()));
            QVERIFY(waitFor(*app, QStringLiteral("signatureEditor"), {QStringLiteral("editorState.body")},
                            [&](const QList<Seen>& seen) { return hasBoldWord(bodyOf(seen), word); }));

            // A picture another program copied, pasted after the word.
            QVERIFY(window.key(QStringLiteral("ctrl+End")));
            QProcess clipboard;
            clipboard.setProcessEnvironment(env);
            clipboard.start(QStringLiteral(MERVANTA_CLIPBOARD_IMAGE), {});
            QVERIFY(clipboard.waitForReadyRead(scaledWait(10000)));
            QVERIFY(clipboard.readAllStandardOutput().startsWith("ready"));
            QVERIFY(actUntil(*app, [&] { return window.key(QStringLiteral("ctrl+v")); },
                             QStringLiteral("signatureEditor"), {QStringLiteral("editorState.body")}, saved, 3));
            clipboard.closeWriteChannel();
            clipboard.waitForFinished(5000);

            // Saved: the save button goes off again.
            const std::optional<Seen> save = waitStill(*app, QStringLiteral("saveSignature"));
            QVERIFY(save);
            QVERIFY(actUntil(*app, [&] { return window.click(save->center()); }, QStringLiteral("saveSignature"),
                             {QStringLiteral("enabled")}, [](const QList<Seen>& seen) {
                                 return seen.size() == 1 && !seen[0].properties["enabled"].toBool();
                             }, 3));
            QVERIFY2(!app->output().contains("qrc:/"), app->output().constData());
            // The preference is written in the background: a moment for it
            // before the program is closed, as a user's next action would
            // give it.
            QTest::qWait(scaledWait(1000));
            close(app);
        }

        // A new start shows the signature as saved: the bold word and the
        // picture, drawn in the editor.
        Window window{env, {}};
        std::unique_ptr<HostProcess> app = openMailSettings(env, window);
        QVERIFY(app);
        QVERIFY(waitFor(*app, QStringLiteral("signatureEditor"), {QStringLiteral("editorState.body")}, saved));
        const std::optional<Seen> editor = waitStill(*app, QStringLiteral("signatureEditor"));
        QVERIFY(editor);
        QVERIFY(eventually([&] {
            return redPixels(window.grab(root.path(QStringLiteral("restart.png"))), editor->rect.toRect()) > 2000;
        }, scaledWait(10000)));
        QVERIFY2(!app->output().contains("qrc:/"), app->output().constData());
        close(app);
    }
};

QTEST_GUILESS_MAIN(TestHostMailSignatureE2e)
#include "tst_host_mail_signature_e2e.moc"
