#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// What the views read of the root view (EngineContext.appState): whether
// the theme is dark, the direction and locale of the texts, the text scale,
// whether the blur covers the window, and when the application came back.
// The shell's root view state gives the values; the views below the shell
// know only this.
class RootViewFacts : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY localeChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool blurShown READ blurShown NOTIFY blurShownChanged)

public:
    using QObject::QObject;

    virtual bool dark() const = 0;
    // Right to left when the language of the texts shown is written so.
    virtual bool rightToLeft() const = 0;
    virtual QString localeName() const = 0;
    virtual double textScale() const = 0;
    virtual bool blurShown() const = 0;

signals:
    void darkChanged();
    void localeChanged();
    void textScaleChanged();
    void blurShownChanged();
    // The application came back to the foreground (views that wait for it).
    void resumed();
    // The root view's first frame is on screen.
    void firstFrameShown();
};

} // namespace mervanta
