#pragma once

// Draws the embeds of a mail document inside its text layout: an inline
// image from the bytes of its data URI (decoded once, bounded), scaled to
// its "width" attribute or, unsized, to at most 280 pixels tall, with 12
// pixels above and below; any other image source as the text "Remote image
// blocked", never fetched; bytes that are no picture, and a data URI longer
// than the inline image limit (never decoded), as "Image unavailable"; a
// divider as a 1-pixel rule in a 24-pixel band. A source found unavailable
// is remembered, so layout and painting do not decode it again.

#include <QCache>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTextObjectInterface>

class QTextDocument;

namespace mervanta {

class MailEmbedObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr double imageMargin = 12;
    static constexpr double unsizedHeight = 280;
    static constexpr double dividerHeight = 24;

    explicit MailEmbedObjects(QObject* parent = nullptr);

    // Draws the embeds of `document` from now on.
    void install(QTextDocument* document);

    void setTexts(const QString& remoteBlocked, const QString& unavailable);
    void setColours(const QColor& secondary, const QColor& divider);

    enum class Kind { image, blocked, unavailable, divider, unknown };
    // What an embed character shows, and its picture when it is one.
    Kind kindOf(const QTextFormat& format, QImage* picture = nullptr);
    // The picture's box (without the margins) for an available width.
    static QSizeF imageBox(QSize picture, double width, double available);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    QString placeholder(Kind kind) const;

    QCache<QString, QImage> m_pictures{64};
    QSet<QString> m_unavailableSources;
    QString m_remoteBlocked = QStringLiteral("Remote image blocked");
    QString m_unavailable = QStringLiteral("Image unavailable");
    QColor m_secondary = Qt::darkGray;
    QColor m_divider = Qt::lightGray;
};

} // namespace mervanta
