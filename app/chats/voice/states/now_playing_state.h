#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class AudioPlaybackController;

// The now-playing bar's state over the one playback controller: shown
// while a playback is active; its buttons resume or pause, and stop.
class NowPlayingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(qreal positionMs READ positionMs NOTIFY changed)
    // Never below 1.
    Q_PROPERTY(qreal totalMs READ totalMs NOTIFY changed)
    // "position / length".
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit NowPlayingState(QObject* parent = nullptr);
    explicit NowPlayingState(AudioPlaybackController* controller, QObject* parent = nullptr);

    bool shown() const;
    bool playing() const;
    qreal positionMs() const;
    qreal totalMs() const;
    QString text() const;

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void seek(qreal ms);

signals:
    void changed();

private:
    QPointer<AudioPlaybackController> m_controller;
};

} // namespace mervanta
