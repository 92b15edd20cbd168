#pragma once

#include "api/async/stream_subscription.h"
#include "api/attachments/attachment.h"
#include "app/core/rgba_image_provider.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

class AppRouter;

// One attachment message's bubble: follows the stored attachment's state,
// picks the bubble (file, picture or video; audio and voice notes show as
// files for now), sizes pictures, loads the thumbnail and handles taps: a
// running transfer is paused or resumed, a finished picture, video or PDF
// of at most 104,857,600 bytes opens its viewer route, anything else goes
// to the export flow (which never opens a type that can run code).
class AttachmentBubbleState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString attachmentId READ attachmentId WRITE setAttachmentId NOTIFY inputsChanged)
    // The payload's picture size; 0 × 0 without one.
    Q_PROPERTY(int mediaWidth READ mediaWidth WRITE setMediaWidth NOTIFY inputsChanged)
    Q_PROPERTY(int mediaHeight READ mediaHeight WRITE setMediaHeight NOTIFY inputsChanged)
    Q_PROPERTY(QString conversationUid MEMBER m_conversationUid NOTIFY inputsChanged)
    Q_PROPERTY(mervanta::AppRouter* router MEMBER m_router NOTIFY inputsChanged)
    Q_PROPERTY(int kind READ kind NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    Q_PROPERTY(qreal size READ sizeValue NOTIFY stateChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY stateChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY stateChanged)
    Q_PROPERTY(bool transferPending READ transferPending NOTIFY stateChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY stateChanged)
    Q_PROPERTY(bool upload READ upload NOTIFY stateChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY stateChanged)
    Q_PROPERTY(bool hasPictureSize READ hasPictureSize NOTIFY stateChanged)
    Q_PROPERTY(qreal bubbleWidth READ bubbleWidth NOTIFY stateChanged)
    Q_PROPERTY(qreal bubbleHeight READ bubbleHeight NOTIFY stateChanged)
    Q_PROPERTY(QUrl thumbnail READ thumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(bool hasThumbnail READ hasThumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Which view shows: a picture or video bubble, the file bubble (also
    // for audio until its own bubble), one of the plain state texts, or the
    // picture's placeholder before any state is known.
    Q_PROPERTY(bool picture READ picture NOTIFY stateChanged)
    Q_PROPERTY(bool video READ isVideo NOTIFY stateChanged)
    Q_PROPERTY(bool fileBubble READ fileBubble NOTIFY stateChanged)
    // An audio file or voice note: shown by the audio bubble.
    Q_PROPERTY(bool audio READ isAudio NOTIFY stateChanged)
    Q_PROPERTY(bool textual READ textual NOTIFY stateChanged)
    Q_PROPERTY(bool placeholder READ placeholder NOTIFY stateChanged)

public:
    // none: no state known (placeholder for pictures, else nothing).
    enum Kind { none, pendingText, errorText, absentText, audio, image, video, file };
    Q_ENUM(Kind)

    static constexpr int thumbnailSide = 250;

    explicit AttachmentBubbleState(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    QString attachmentId() const { return m_idText; }
    void setAttachmentId(const QString& id);
    int mediaWidth() const { return m_mediaWidth; }
    void setMediaWidth(int width);
    int mediaHeight() const { return m_mediaHeight; }
    void setMediaHeight(int height);

    int kind() const { return m_kind; }
    QString stateText() const;
    // The file's name as shown (control and direction characters visible).
    QString name() const;
    qint64 size() const { return m_stored ? m_stored->metadata.size : 0; }
    qreal sizeValue() const { return qreal(size()); }
    QString sizeText() const;
    bool completed() const { return m_stored && m_stored->completion.isCompleted(); }
    bool transferPending() const;
    bool paused() const { return m_stored && m_stored->paused; }
    bool upload() const;
    QString iconName() const;
    bool hasPictureSize() const;
    qreal bubbleWidth() const;
    qreal bubbleHeight() const;
    QUrl thumbnail() const { return m_thumbnail.isNull() ? QUrl() : m_thumbnail.source(); }
    bool busy() const { return m_busy; }
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    bool picture() const { return m_kind == image || m_kind == video; }
    bool isVideo() const { return m_kind == video; }
    bool isAudio() const { return m_kind == audio; }
    bool fileBubble() const { return m_kind == file || m_kind == audio; }
    bool textual() const { return m_kind == pendingText || m_kind == errorText || m_kind == absentText; }
    bool placeholder() const { return m_kind == none && (m_mediaWidth > 0 || m_mediaHeight > 0); }
    const std::optional<Attachment::Stored>& stored() const { return m_stored; }

    // The displayed size of a picture or video bubble.
    static QSizeF imageBubbleSize(double width, double height);
    // The file icon's name by the name's lower-cased extension; the generic
    // file icon for a failed transfer.
    static QString attachmentIconName(const QString& name, bool completionError);

    Q_INVOKABLE void tap();
    // Drags the finished attachment out of the window (a copy, with the
    // other selected finished attachments when it is selected).
    // `source` is the bubble's item.
    Q_INVOKABLE void startDragOut(QObject* source);
    // The tap's work, for tests.
    QCoro::Task<void> handleTap();

signals:
    void inputsChanged();
    void stateChanged();
    void thumbnailChanged();
    void busyChanged();

private:
    void subscribe();
    void onState(const Attachment& state);
    QCoro::Task<void> openOrExport(Attachment::Stored attachment, QString route, bool failureSheet);

    QString m_idText;
    QUuid m_id;
    int m_mediaWidth = 0;
    int m_mediaHeight = 0;
    QString m_conversationUid;
    QPointer<AppRouter> m_router;
    bool m_completedComponent = false;
    int m_kind = none;
    QString m_errorText;
    std::optional<Attachment::Stored> m_stored;
    RgbaImageProvider m_thumbnail;
    bool m_busy = false;
    StreamSubscription m_stateSubscription;
    StreamSubscription m_thumbnailSubscription;
};

} // namespace mervanta
