#pragma once

// Inline images of mail bodies: the bytes of their data URIs, decoded once
// and kept for the 64 most recently shown, and the bounded decoding of
// those bytes into pixels. Mail images come from other people, so decoding
// never allocates more than a fixed limit, whatever the header claims.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace mervanta {

// Whether an image source is carried inside the document ("data:image/…").
bool mailIsInlineImage(const QString& source);

// The largest decoded picture, in MB of pixels (a 8000 × 8000 RGBA picture).
inline constexpr int mailImageAllocationLimitMb = 256;

// The pixels of encoded image bytes, decoded by content with their EXIF
// orientation applied; a null image when the bytes do not decode or would
// take more than the allocation limit.
QImage mailDecodeImage(const QByteArray& bytes);

// One map for the process from data URI to its decoded bytes, most recently
// used last, at most 64 entries. Used on the thread of the user interface
// only. It is emptied when the signed-in session ends, so that no picture of
// one user's mail stays in memory for the next.
class MailDecodedImages : public QObject {
    Q_OBJECT

public:
    static constexpr int capacity = 64;

    static MailDecodedImages& instance();
    explicit MailDecodedImages(QObject* parent = nullptr);

    // The bytes of the Base64 text after the URI's last ","; none when it is
    // malformed (and nothing is kept then).
    std::optional<QByteArray> decoded(const QString& dataUri);
    void clear();
    int size() const { return int(m_entries.size()); }
    // How often Base64 was decoded (a look-up that hit the map does not count).
    int decodeCount() const { return m_decodes; }

private:
    QList<std::pair<QString, QByteArray>> m_entries;
    int m_decodes = 0;
};

} // namespace mervanta
