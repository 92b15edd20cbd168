#include "app/platform/colour_emoji.h"
#include "tests/support/test_registry.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace mervanta;

namespace {

QImage drawn(const QFont& font, const QString& text)
{
    QImage image(220, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Pixels of `text` drawn black on white in `font` that are far from grey.
int colouredPixels(const QFont& font, const QString& text)
{
    const QImage image = drawn(font, text);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({std::abs(c.red() - c.green()), std::abs(c.red() - c.blue()), std::abs(c.green() - c.blue())}) > 40)
                ++coloured;
        }
    }
    return coloured;
}

} // namespace

class TestColourEmoji : public QObject {
    Q_OBJECT

private slots:
    // The heart and the faces are in the text fonts' own monochrome faces;
    // they draw in colour, and the text around them is drawn as before:
    // the generic family keeps its own font (with the emoji font as its
    // substitute, its text and digits would be the emoji font's).
    void emojiDrawInColourAndTextStaysText()
    {
        QFont roboto(QStringLiteral("Roboto"));
        roboto.setPixelSize(22);
        QFont plain = QGuiApplication::font();
        plain.setPixelSize(22);
        const QString text = QStringLiteral("6EBA E24C 0123 #* Mervanta");
        const QImage robotoBefore = drawn(roboto, text);
        const QImage plainBefore = drawn(plain, text);

        preferColourEmoji({QStringLiteral("Roboto"), plain.family()});
        preferColourEmoji({QStringLiteral("Roboto")});
        QCOMPARE(QFont::substitutes(QStringLiteral("Roboto")), QStringList{colourEmojiFamily().toLower()});

        for (const QString& emoji : {QStringLiteral("\u2764\uFE0F"), QStringLiteral("\U0001F602"), QStringLiteral("\U0001F622")})
            QVERIFY2(colouredPixels(roboto, emoji) > 20, qPrintable(emoji));
        QCOMPARE(drawn(roboto, text), robotoBefore);
        QCOMPARE(drawn(plain, text), plainBefore);
    }
};

MERVANTA_TEST_MAIN(TestColourEmoji)
#include "tst_colour_emoji.moc"
