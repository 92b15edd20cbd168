#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace mervanta {

class RoutePage;

// The splash page's decision: after one second it goes to the conversations
// (with the lock page or the call screen on top when needed), waits first
// for the session when the account is open but the session is not ready,
// and otherwise goes to the terms of use that begin onboarding.
class SplashScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SplashScreenState(QObject* parent = nullptr);

    // Begins the wait; `page` is the splash's route page, whose presence on
    // the root navigator means the splash is still shown.
    Q_INVOKABLE void start(mervanta::RoutePage* page);

private:
    QCoro::Task<void> run();
    bool shown() const;
    void navigate();

    QPointer<RoutePage> m_page;
    bool m_navigated = false;
};

} // namespace mervanta
