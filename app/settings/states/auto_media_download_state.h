#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class Preferences;

// The automatic media download page: five rows (voice notes, images,
// videos, audio, documents), each showing its stored choice (0 always,
// 1 Wi-Fi only, 2 never). The dialog offers always and never; a choice is
// stored, then logged, then shown.
class AutoMediaDownloadState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{"mediaType", "value"}] in page order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    static constexpr const char* screenName = "auto_media_download";
    // The rows' names as the log writes them, in page order.
    static constexpr const char* mediaTypes[5] = {"voice_notes", "images", "videos", "audio", "documents"};

    explicit AutoMediaDownloadState(QObject* parent = nullptr);
    explicit AutoMediaDownloadState(Preferences& preferences, QObject* parent = nullptr);

    QVariantList rows() const;
    // The stored choice of a row (index into mediaTypes); -1 for none.
    int valueOf(int row) const;
    // Stores `value` for the row, then logs "auto_download_changed" and
    // announces the rows.
    Q_INVOKABLE void change(int row, int value);

signals:
    void rowsChanged();

private:
    QPointer<Preferences> m_preferences;
};

} // namespace mervanta
