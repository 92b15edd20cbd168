/*
 * Turns camera frames into confirmation requests for scanned cards. Frames come from a video sink
 * or from a frame source; both end in handleFrame(), which decodes the image and passes the text
 * to handleBarcode(), where the card is read and announced. The `m_dialogOpen` flag gates the
 * whole path: it is set just before confirm() is emitted, and captures are dropped until
 * dialogClosed() clears it.
 */
#include "app/contacts/states/add_contact_qr_state.h"

#include "app/contacts/engine/contacts_media.h"
#include "app/core/core_service.h"

namespace mervanta {

namespace {

// Decoding a frame costs milliseconds: at most a few frames a second.
constexpr qint64 kQrDecodeIntervalMs = 200;

} // namespace

AddContactQrState::AddContactQrState(QObject* parent) : QObject(parent)
{
    if (MessagingSession* session = CoreService::instance().session())
        m_ownUid = session->userUid().toString();
}

void AddContactQrState::setOwnUid(const QString& uid)
{
    if (uid == m_ownUid)
        return;
    m_ownUid = uid;
    emit ownUidChanged();
}

void AddContactQrState::setVideoSink(QObject* sink)
{
    if (sink == m_videoSink)
        return;
    disconnect(m_sinkConnection);
    m_sinkConnection = {};
    m_videoSink = sink;
    // The camera's frames come through the media library, opened with the
    // scanner; without it the scanner reads nothing.
    if (const ContactsMedia* media = sink != nullptr ? ContactsMedia::get() : nullptr) {
        // The first callback decides whether a frame is wanted, the second receives its image.
        // With a decode accepted at 0 ms, a frame at 120 ms is refused and one at 200 ms is
        // accepted. The timer is invalid until its first start, so the first frame passes.
        m_sinkConnection = media->watchFrames(
            sink, this,
            [this] {
                if (m_dialogOpen || (m_sinceDecode.isValid() && m_sinceDecode.elapsed() < kQrDecodeIntervalMs))
                    return false;
                m_sinceDecode.start();
                return true;
            },
            [this](const QImage& frame) { handleFrame(frame); });
    }
    emit videoSinkChanged();
}

void AddContactQrState::setFrameSource(QrFrameSource* source)
{
    disconnect(m_sourceConnection);
    if (source)
        m_sourceConnection = connect(source, &QrFrameSource::frame, this, &AddContactQrState::handleFrame);
}

void AddContactQrState::handleFrame(const QImage& frame)
{
    if (m_dialogOpen)
        return;
    // A frame without a code passes on an empty text, which also clears `lastBarcode`.
    handleBarcode(decodeQrCode(frame).value_or(QString()));
}

void AddContactQrState::handleBarcode(const QString& text)
{
    if (m_dialogOpen)
        return;
    if (text != m_lastBarcode) {
        m_lastBarcode = text;
        emit lastBarcodeChanged();
    }
    const std::optional<QrCodeData> card = extractQrCodeData(text.trimmed());
    if (!card || card->uid == m_ownUid)
        return;
    // Set before confirm() is emitted, so a capture arriving while its handlers run is already
    // ignored.
    m_dialogOpen = true;
    emit dialogOpenChanged();
    emit confirm({{QStringLiteral("uid"), card->uid},
                  {QStringLiteral("name"), card->name},
                  {QStringLiteral("username"), card->username},
                  {QStringLiteral("email"), card->email}});
}

// The last text is not compared when a card is announced, so a card still in front of the camera
// is asked about again after this.
void AddContactQrState::dialogClosed()
{
    if (!m_dialogOpen)
        return;
    m_dialogOpen = false;
    emit dialogOpenChanged();
}

} // namespace mervanta

#include "moc_add_contact_qr_state.cpp"
