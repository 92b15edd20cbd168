#pragma once

// The QR scanner screen: reads every frame's QR code as a contact card and
// asks for confirmation of a valid card that is not the user's own; while
// the confirmation is open every further capture is ignored.

#include "app/contacts/engine/contact_qr_payload.h"
#include "app/contacts/engine/qr_frame_decoder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class AddContactQrState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)
    // The text of the last code read.
    Q_PROPERTY(QString lastBarcode READ lastBarcode NOTIFY lastBarcodeChanged)
    // The camera's frames (VideoOutput.videoSink, a QVideoSink).
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // Uid text of the user's own card, which is ignored; the session's by default.
    Q_PROPERTY(QString ownUid READ ownUid WRITE setOwnUid NOTIFY ownUidChanged)

public:
    explicit AddContactQrState(QObject* parent = nullptr);

    bool dialogOpen() const { return m_dialogOpen; }
    QString lastBarcode() const { return m_lastBarcode; }
    QObject* videoSink() const { return m_videoSink; }
    void setVideoSink(QObject* sink);
    QString ownUid() const { return m_ownUid; }
    void setOwnUid(const QString& uid);

    // Frames from any source (the camera, or a fake in tests).
    void setFrameSource(QrFrameSource* source);

    // One capture: the text of its first code, or nothing.
    Q_INVOKABLE void handleBarcode(const QString& text);
    void handleFrame(const QImage& frame);
    // The confirmation closed, in whatever way.
    Q_INVOKABLE void dialogClosed();

signals:
    void dialogOpenChanged();
    void lastBarcodeChanged();
    void videoSinkChanged();
    void ownUidChanged();
    // Show the confirmation for this card ({uid, name, username, email}).
    void confirm(const QVariantMap& card);

private:
    bool m_dialogOpen = false;
    QString m_lastBarcode;
    QPointer<QObject> m_videoSink;
    QMetaObject::Connection m_sinkConnection;
    QMetaObject::Connection m_sourceConnection;
    QString m_ownUid;
    QElapsedTimer m_sinceDecode;
};

} // namespace mervanta
