// The camera and QR code library: opened the first time a QR code is
// wanted, not with the application, and its codes read back through it.

#include "app/contacts/engine/contacts_media.h"
#include "app/contacts/engine/qr_code_matrix.h"
#include "app/contacts/engine/qr_frame_decoder.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QPainter>
#include <QTest>

using namespace mervanta;

namespace contacts_media_test {

// Linux lists the files mapped into the process here, shared libraries among them. If the list
// can't be opened the result is empty, which the check for libQt6Core then reports as a failure.
QByteArray mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// The matrix drawn black on white, `scale` pixels a module, with a quiet zone.
QImage drawn(const QrCodeMatrix& matrix, int scale = 6)
{
    // Eight extra modules leave a margin of four on each side. A matrix of 21 modules at scale 6
    // gives (21 + 8) * 6 = 174 pixels a side.
    QImage image((matrix.size + 8) * scale, (matrix.size + 8) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            // Adding 4 skips the margin: at scale 6 the module at (0, 0) starts at pixel (24, 24).
            if (matrix.at(x, y))
                painter.fillRect((x + 4) * scale, (y + 4) * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

} // namespace contacts_media_test

class ContactsMediaTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first, in a process of its own: nothing has asked for a code yet.
    void libraryOpensOnFirstUse()
    {
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("no /proc/self/maps here");
        // Once get() has succeeded the library counts as loaded, so a slot that calls it earlier
        // in this process would break this check.
        QVERIFY(!ContactsMedia::isLoaded());
        const QByteArray before = contacts_media_test::mappedFiles();
        // A library that must be there proves that the map was really read; without it the three
        // absences below would also hold for an empty text.
        QVERIFY(before.contains("libQt6Core"));
        QVERIFY(!before.contains("libQt6Multimedia"));
        QVERIFY(!before.contains("libZXing"));
        QVERIFY(!before.contains("mervanta_contacts_media"));

        QString error;
        QVERIFY2(ContactsMedia::get(&error) != nullptr, qPrintable(error));
        QVERIFY(ContactsMedia::isLoaded());
        const QByteArray after = contacts_media_test::mappedFiles();
        QVERIFY(after.contains("mervanta_contacts_media"));
        QVERIFY(after.contains("libQt6Multimedia"));
        QVERIFY(after.contains("libZXing"));
        // Repeated calls hand out the same object.
        QCOMPARE(ContactsMedia::get(), ContactsMedia::get());
    }

    void codesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("card") << QStringLiteral("secure-contact://uid=8f9c&name=Ann%20Lee&username=ann");
        QTest::newRow("non-latin, kept byte for byte") << QStringLiteral("Zoë Ωμέγα 漢字 🙂");
        QTest::newRow("one character") << QStringLiteral("x");
    }
    void codesReadBackAsWritten()
    {
        QFETCH(QString, text);
        const QrCodeMatrix matrix = encodeQrCode(text);
        // The smallest standard QR code is 21 modules wide, so a failed encoding, which has size
        // 0, stops here.
        QVERIFY(matrix.size >= 21);
        // The matrix holds one entry for each module, light ones included.
        QCOMPARE(matrix.dark.size(), qsizetype(matrix.size) * matrix.size);
        QCOMPARE(decodeQrCode(contacts_media_test::drawn(matrix)), std::optional<QString>(text));
    }

    void whatHoldsNoCodeGivesNone()
    {
        // More than the largest code holds (2331 bytes at level M).
        QCOMPARE(encodeQrCode(QString(3000, QLatin1Char('a'))).size, 0);
        QCOMPARE(decodeQrCode(QImage()), std::nullopt);
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // Unlike the null image above, this one has pixels to search, and finding no code is an
        // ordinary empty answer.
        QCOMPARE(decodeQrCode(blank), std::nullopt);
    }

    // A plain QObject and a null source are both turned down with an invalid connection, which
    // tests as false.
    void framesComeOnlyFromAVideoSink()
    {
        const ContactsMedia* media = ContactsMedia::get();
        QVERIFY(media != nullptr);
        QObject notASink;
        int frames = 0;
        const QMetaObject::Connection connection =
            media->watchFrames(&notASink, this, [] { return true; }, [&frames](const QImage&) { ++frames; });
        QVERIFY(!connection);
        QVERIFY(!media->watchFrames(nullptr, this, {}, [](const QImage&) {}));
    }
};

MERVANTA_TEST_MAIN(ContactsMediaTest)
#include "tst_contacts_media.moc"
