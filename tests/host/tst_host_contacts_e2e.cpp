#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"

#include <QImage>

#include <algorithm>
#include <optional>
#include <QStandardPaths>
#include <QtTest>

// The std::string form of the decoded text (zxing-cpp 1.4 warns without it).
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

using namespace wide_layout;

namespace {

// The add sheet's second row ("Add Contact") at the foot of the window.
QPoint addContactRow(const QSize& window)
{
    return {160, window.height() - 8 - 24};
}
// Whether the add-contact page's alias field (in the main pane, its
// underline about 140 pixels down) shows the focus: an underline of the
// primary colour across most of the pane.
bool focusedField(const QImage& image)
{
    for (int y = 120; y < 170 && y < image.height(); ++y) {
        int primary = 0;
        for (int x = 340; x < image.width() - 80; ++x) {
            if (isPrimaryOrBlend(image.pixelColor(x, y)))
                ++primary;
        }
        if (primary > (image.width() - 420) / 2)
            return true;
    }
    return false;
}
// The contact list's first row in the side panel, below the 56-pixel top
// bar, the 52-pixel search bar and the 48-pixel tabs.
const QPoint kFirstContact(160, 56 + 52 + 48 + 32);

// The copy icon of the profile's first copyable row (the "Mervanta ID" row
// comes first, in the identity panel): below the header's action bar, the
// first run of at least 8 rows holding at least 30 pixels of the primary
// colour at the end of the page's rows (coloured fringes of text are
// smaller). Nothing when none shows.
std::optional<QPoint> firstCopyIcon(const QImage& image)
{
    const int left = image.width() - 70;
    const int right = image.width() - 25;
    int top = -1;
    int xSum = 0;
    int count = 0;
    for (int y = 250; y < std::min(image.height(), 600); ++y) {
        int inRow = 0;
        for (int x = left; x <= right; ++x) {
            if (isPrimaryOrBlend(image.pixelColor(x, y))) {
                ++inRow;
                xSum += x;
            }
        }
        if (inRow > 0) {
            if (top < 0)
                top = y;
            count += inRow;
            continue;
        }
        if (top >= 0 && y - top >= 8 && count >= 30)
            return QPoint(xSum / count, (top + y - 1) / 2);
        top = -1;
        xSum = 0;
        count = 0;
    }
    return std::nullopt;
}

// The text of the first QR code zxing finds in the image; empty for none.
QString decodeQr(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGBX8888);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::RGBX,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}

// What another program on the display would paste.
QString clipboardOf(const QProcessEnvironment& env)
{
    QProcess paste;
    paste.setProcessEnvironment(env);
    paste.start(QStringLiteral(MERVANTA_CLIPBOARD_TEXT));
    if (!paste.waitForFinished(10000))
        return {};
    return QString::fromUtf8(paste.readAllStandardOutput());
}

} // namespace

// Two new users find each other as they would: Ann, in the real program on
// a display of its own, opens Contacts, the add button and "Add Contact",
// types Ben's user name and presses Enter; she lands on his profile, whose
// "Mervanta ID" row copies his user name, and he is in her Contacts tab.
// Ann's contact card, shown in a window and cut from a screenshot, reads
// back with zxing as her uid, name and user name. Both users live on one
// local service.
class TestHostContactsE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;
    XServer display;
    QString annUid;
    QString benUid;

    QString shot(const QString& name) const { return root.path(name + QStringLiteral(".png")); }

    QProcessEnvironment displayEnv() const
    {
        QProcessEnvironment env = root.environment(QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.name);
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        if (const std::optional<QString> missing = missingTool({"Xvfb", "xdotool", "import"}))
            QSKIP(qPrintable(*missing + QStringLiteral(" is not installed")));
        QVERIFY(display.start());

        QProcess accounts;
        QProcessEnvironment accountsEnv = root.environment(QStringLiteral("offscreen"));
        accountsEnv.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), root.service());
        accounts.setProcessEnvironment(accountsEnv);
        accounts.start(QStringLiteral(MERVANTA_CONTACT_ACCOUNTS), {root.profile("ann"), root.profile("ben")});
        QVERIFY(accounts.waitForFinished(60000));
        QVERIFY2(accounts.exitCode() == 0, accounts.readAllStandardError().constData());
        const QStringList uids = QString::fromUtf8(accounts.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        QCOMPARE(uids.size(), 2);
        annUid = uids.at(0);
        benUid = uids.at(1);
    }

    // Ann's card in a window of its own (no page of the program opens it
    // yet), read back from a screenshot.
    void ownCardReadsBack()
    {
        QProcessEnvironment env = displayEnv();
        env.insert(QStringLiteral("MERVANTA_PROFILE_DIR"), root.profile("ann"));
        env.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), root.service());
        QProcess card;
        card.setProcessEnvironment(env);
        card.setProcessChannelMode(QProcess::MergedChannels);
        card.start(QStringLiteral(MERVANTA_CONTACT_CARD));
        QVERIFY(card.waitForStarted());
        QByteArray output;
        QElapsedTimer started;
        started.start();
        while (!output.contains("shown\n") && card.state() == QProcess::Running && started.elapsed() < scaledWait(30000)) {
            card.waitForReadyRead(100);
            output += card.readAll();
        }
        QVERIFY2(output.contains("shown\n"), output.constData());
        Window window{env, {}};
        // The window maps a moment after it is made.
        QVERIFY(eventually([&] { return window.find(QStringLiteral("^Mervanta card$")); }, scaledWait(10000)));

        const QString expected =
            QStringLiteral("secure-contact://uid=%1&name=Ann Example&username=e2e_ann").arg(annUid);
        QString read;
        QElapsedTimer waited;
        waited.start();
        while (read != expected && waited.elapsed() < scaledWait(20000)) {
            const QImage screen = window.grab(shot("ann-card"));
            // The card sits in the middle of its window: cut it out.
            const QRect middle(screen.width() / 2 - 170, screen.height() / 2 - 170, 340, 340);
            read = decodeQr(screen.copy(middle));
            if (read != expected)
                QTest::qWait(200);
        }
        QCOMPARE(read, expected);
        card.kill();
        card.waitForFinished(5000);
        output += card.readAll();
        QVERIFY2(!output.contains("qrc:/") && !output.contains("QML"), output.constData());
    }

    void annAddsBenByUserName()
    {
        const QProcessEnvironment env = displayEnv();
        HostProcess annApp(root.profile("ann"), root.service(), env);
        Window ann{env, {}};
        const QString notShown = startUntilShown(annApp, ann);
        QVERIFY2(notShown.isEmpty(), qPrintable(notShown));
        QTest::qWait(500);
        const QImage start = ann.grab(shot("ann-start"));
        QVERIFY(!start.isNull());
        const QSize size = start.size();

        // Contacts, the add button, "Add Contact".
        QVERIFY(ann.click(contactsTab(size)));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("\"to\":\"contacts\"}")).isEmpty(),
                 qPrintable(annApp.events().join('\n')));
        QTest::qWait(300);
        ann.grab(shot("ann-contacts"));
        QVERIFY(ann.click(addButton(size)));
        // The sheet rises at the foot of the window, white over the dimmed
        // window. On a loaded machine its rise can take more than 5 s to be
        // drawn (seen with four window tests on six cores).
        const auto sheetShown = [&] {
            const QImage sheet = ann.grab(shot("ann-add-sheet"));
            return !sheet.isNull() && sheet.pixelColor(sheet.width() / 2, sheet.height() - 30).lightness() > 240;
        };
        QVERIFY(eventually(sheetShown, scaledWait(10000)));
        QTest::qWait(300);
        QVERIFY(ann.click(addContactRow(size)));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("screen_push|add|")).isEmpty(), qPrintable(annApp.events().join('\n')));
        QTest::qWait(500);
        ann.grab(shot("ann-add-contact"));

        // The field has the focus, its underline in the primary colour: Ben's
        // user name and Enter.
        QVERIFY(eventually([&] { return focusedField(ann.grab(shot("ann-add-contact"))); }, scaledWait(5000)));
        QVERIFY(ann.type(QStringLiteral("e2e_ben")));
        QVERIFY(ann.key(QStringLiteral("Return")));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("contact_added|add_contact|{\"alias\":\"e2e_ben\"}")).isEmpty(),
                 qPrintable(annApp.events().join('\n')));
        QVERIFY(!annApp.waitForEvent(QStringLiteral("screen_push|profile|")).isEmpty());
        // His profile has the "Mervanta ID" row: its copy icon puts his user
        // name on the clipboard.
        std::optional<QPoint> copy;
        QVERIFY(eventually([&] { return (copy = firstCopyIcon(ann.grab(shot("ann-ben-profile")))).has_value(); },
                           scaledWait(10000)));
        QVERIFY(ann.click(*copy));
        QTRY_COMPARE_WITH_TIMEOUT(clipboardOf(env), QStringLiteral("e2e_ben"), scaledWait(5000));

        // The sheet says so; the next press closes it.
        ann.grab(shot("ann-copied"));

        // And he is in her Contacts tab: his row there opens his chat.
        const QString tapped = QStringLiteral("contact_tapped|contact|{\"contactName\":\"e2e_ben User\"}");
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            QVERIFY(ann.click(kFirstContact));
            opened = !annApp.waitForEvent(tapped, 2000).isEmpty();
        }
        QVERIFY2(opened, qPrintable(annApp.events().join('\n')));
        // No view warned.
        QVERIFY2(!annApp.output().contains("qrc:/") && !annApp.output().contains("QML"), annApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostContactsE2e)
#include "tst_host_contacts_e2e.moc"
