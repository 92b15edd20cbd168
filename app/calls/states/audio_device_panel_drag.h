#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The drag of the audio device panel by its handle: the sheet follows a
// downward drag (never above its resting place); a release more than 60 px
// down, or a downward fling faster than 700 px/s, closes the panel, any
// other release snaps it back.
class AudioDevicePanelDrag : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)

public:
    static constexpr double closeDistance = 60;
    static constexpr double closeSpeed = 700;

    using QObject::QObject;

    double offset() const { return m_offset; }

    // Back to the resting place (the panel opens anew).
    Q_INVOKABLE void reset();
    Q_INVOKABLE void drag(double dy);
    // True when the release closes the panel (closeRequested follows);
    // otherwise the offset returns to 0 (snapBack carries where from).
    Q_INVOKABLE bool release(double velocityY);

signals:
    void offsetChanged();
    void closeRequested();
    void snapBack(double from);

private:
    double m_offset = 0;
};

} // namespace mervanta
