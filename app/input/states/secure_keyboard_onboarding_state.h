#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// Registers an onboarding screen with the keyboard controller while the
// screen's route is the top one (or while it is in no route), and
// unregisters it when the route is covered or the screen goes away.
class SecureKeyboardOnboardingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool current READ current WRITE setCurrent NOTIFY currentChanged)

public:
    explicit SecureKeyboardOnboardingState(QObject* parent = nullptr);
    ~SecureKeyboardOnboardingState() override;

    bool current() const { return m_current; }
    void setCurrent(bool current);

signals:
    void currentChanged();

private:
    bool m_current = true;
};

} // namespace mervanta
