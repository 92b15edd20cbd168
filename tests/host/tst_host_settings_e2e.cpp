#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/one_user_window.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"

#include <QColorSpace>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

// A signed-in user changes the interface language and signs out, in the
// real program on a display of its own, finding what to press by reading
// the window with tesseract as a person reads it.

using namespace wide_layout;

namespace {

// The middle of the run of the primary colour (the filled button) on the
// line of `word`, to its right; nothing when there is none.
std::optional<QPoint> primaryButtonRightOf(const QImage& image, const QRect& word)
{
    const int y = word.center().y();
    int first = -1;
    int last = -1;
    for (int x = word.right() + 1; x < image.width(); ++x) {
        if (isPrimaryOrBlend(image.pixelColor(x, y))) {
            if (first < 0)
                first = x;
            last = x;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0 || last - first < 20)
        return std::nullopt;
    return QPoint((first + last) / 2, y);
}

} // namespace

class TestHostSettingsE2e : public OneUserTest {
    Q_OBJECT

public:
    TestHostSettingsE2e() : OneUserTest({QStringLiteral("import")}) {}

private:
    // Reads the window until `text` shows (in `area`), for up to `ms`.
    std::optional<Word> waitForWord(const Window& window, const QString& text, const QString& name,
                                    const QRect& area = {}, int ms = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        QList<Word> words;
        do {
            words = readWords(window.grab(shot(name)), area);
            if (const std::optional<Word> found = findWord(words, text))
                return found;
            QTest::qWait(300);
        } while (waited.elapsed() < scaledWait(ms));
        qWarning("\"%s\" not found; read: %s", qPrintable(text), qPrintable(wordsText(words)));
        return std::nullopt;
    }

    // Scrolls with the wheel at `at` until `text` shows in `area`. The window
    // is read once it stands still: a reading of a dialog still opening, or
    // of a list still moving from the last wheel turn, that misses the word
    // would turn the wheel again and could carry the list past it.
    std::optional<Word> scrollToWord(const Window& window, QPoint at, const QString& text, const QString& name,
                                     const QRect& area = {})
    {
        std::optional<Word> seen;
        for (int attempt = 0; attempt < 12; ++attempt) {
            const QList<Word> words =
                readWords(window.settledGrab(shot(name), 5000), area);
            if (const std::optional<Word> found = findWord(words, text)) {
                // Clicked only once it stands still: a list still moving from
                // the last wheel turn, or a dialog still opening on a busy
                // machine, would take the click somewhere else.
                if (seen && (seen->box.center() - found->box.center()).manhattanLength() <= 3)
                    return found;
                seen = found;
                QTest::qWait(400);
                continue;
            }
            seen.reset();
            window.tool({"mousemove", "--window", window.id, QString::number(at.x()), QString::number(at.y()),
                         "click", "--repeat", "3", "5"});
            QTest::qWait(400);
        }
        return std::nullopt;
    }

private slots:
    void germanAtOnceAndAfterARestartThenSignOut()
    {
        const QProcessEnvironment env = displayEnv();
        {
            HostProcess app(root.profile("user"), root.service(), env);
            Window window{env, {}};
            const QString notShown = startUntilShown(app, window);
            QVERIFY2(notShown.isEmpty(), qPrintable(notShown));
            QTest::qWait(500);
            const QSize size = window.grab(shot("start")).size();
            QVERIFY(!size.isEmpty());
            const QRect panel(0, 0, 320, size.height());

            // Settings, then the Language row.
            QVERIFY(window.click(settingsTab(size)));
            QVERIFY2(!app.waitForEvent(QStringLiteral("\"to\":\"settings\"}")).isEmpty(),
                     qPrintable(app.events().join('\n')));
            const std::optional<Word> language = waitForWord(window, QStringLiteral("Language"), "settings", panel);
            QVERIFY(language);
            QVERIFY(window.click(language->box.center()));
            QVERIFY(!app.waitForEvent(QStringLiteral("language_dialog_opened|settings|")).isEmpty());

            // Deutsch: "German" in the dialog's list, scrolled to if needed.
            QTest::qWait(500);
            const QPoint listMiddle(size.width() / 2, size.height() / 2);
            const std::optional<Word> german = scrollToWord(window, listMiddle, QStringLiteral("German"), "languages",
                                                            QRect(0, 0, size.width() / 2, size.height()));
            QVERIFY2(german, "German is not in the language dialog");
            QVERIFY(window.click(german->box.center()));
            QVERIFY2(!app.waitForEvent(QStringLiteral("language_selected|language_selection|{\"language\":\"de\"}"))
                          .isEmpty(),
                     qPrintable(app.events().join('\n')));

            // At once, the whole window: the navigation bar, the section and
            // the row with its value.
            QVERIFY(waitForWord(window, QStringLiteral("Einstellungen"), "german", panel));
            QVERIFY(waitForWord(window, QStringLiteral("Darstellung"), "german", panel));
            QVERIFY(waitForWord(window, QStringLiteral("Sprache"), "german", panel));
            QVERIFY(waitForWord(window, QStringLiteral("Deutsch"), "german", panel));
            QVERIFY2(!app.output().contains("qrc:/") && !app.output().contains("QML"), app.output().constData());
        }

        // A new start opens in German.
        HostProcess app(root.profile("user"), root.service(), env);
        Window window{env, {}};
        const QString notShown = startUntilShown(app, window);
        QVERIFY2(notShown.isEmpty(), qPrintable(notShown));
        QTest::qWait(500);
        const QSize size = window.grab(shot("restart")).size();
        const QRect panel(0, 0, 320, size.height());
        // Read on the settings page, whose title and section are German too:
        // the navigation bar's label alone, small grey text, was sometimes
        // not read although it was drawn.
        // A click that lands while the window is still settling is lost:
        // made again while the switch is not logged.
        const EventMark toSettings(app);
        QVERIFY2(toSettings.repeatUntil([&] { return window.click(settingsTab(size)); }, {"\"to\":\"settings\"}"}, 5,
                                        5000),
                 qPrintable(toSettings.since()));
        QVERIFY(waitForWord(window, QStringLiteral("Einstellungen"), "restart", panel));
        QVERIFY(waitForWord(window, QStringLiteral("Darstellung"), "restart", panel));

        // Abmelden, at the end of the settings list, then "Ja".
        const std::optional<Word> signOut =
            scrollToWord(window, QPoint(160, size.height() / 2), QStringLiteral("Abmelden"), "signout",
                         QRect(0, 0, 320, size.height() - 80));
        QVERIFY2(signOut, "no Abmelden row");
        QVERIFY(window.click(signOut->box.center()));
        QVERIFY(!app.waitForEvent(QStringLiteral("sign_out|settings|")).isEmpty());
        // The question's two answers: "Nein" reads as text; "Ja" is white on
        // the filled button beside it, which tesseract does not read, so the
        // button is found as the run of the primary colour to its right.
        const QRect dialog(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2);
        const std::optional<Word> no = waitForWord(window, QStringLiteral("Nein"), "confirm", dialog);
        QVERIFY(no);
        const std::optional<QPoint> yes = primaryButtonRightOf(window.grab(shot("confirm")), no->box);
        QVERIFY2(yes, "no filled button beside Nein");
        QVERIFY(window.click(*yes));
        // The sign-in page replaces the route.
        QVERIFY2(!app.waitForEvent(QStringLiteral("|/sign-in|")).isEmpty(), qPrintable(app.events().join('\n')));
        QVERIFY2(!app.output().contains("qrc:/") && !app.output().contains("QML"), app.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostSettingsE2e)
#include "tst_host_settings_e2e.moc"
#include "tests/support/host/moc_one_user_window.cpp"
