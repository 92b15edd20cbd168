#pragma once

#include "app/routing/app_router.h"
#include "app/input/engine/secure_keyboard_text_input.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

// What the keyboard host follows of the keyboard controller: whether the
// keyboard is to be shown, the attachment it serves, the field's
// configuration and the selected keyboard language. A change of any of
// them rebuilds the host; nothing else does.
struct SecureKeyboardHostTuple {
    bool visible = false;
    int attachCount = 0;
    SecureKeyboardInputConfiguration configuration;
    std::optional<QString> selectedLanguage;

    bool operator==(const SecureKeyboardHostTuple& other) const = default;
};

// Where the host puts the content and the panel for a window and a slide
// position: the bottom insets the pages see and the panel's offset below
// the window's bottom edge.
struct SecureKeyboardHostLayout {
    double panelHeight = 0;
    double contentBottomInset = 0;
    double contentSafeAreaBottom = 0;
    // Distance of the panel's bottom edge above the window's bottom edge
    // (negative: below it).
    double panelBottom = 0;

    static SecureKeyboardHostLayout compute(double shortestSide, double bottomInset, double bottomSafeArea,
                                            double progress);
};

// The state of the keyboard host that wraps the application's content: it
// slides the keyboard panel in over 150 ms while the controller wants the
// keyboard shown and out again when it does not, and tells the pages how
// much room the panel takes so they can shrink by its visible height.
class SecureKeyboardHostState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's shortest side and its own bottom insets (inputs).
    Q_PROPERTY(double shortestSide READ shortestSide WRITE setShortestSide NOTIFY geometryChanged)
    Q_PROPERTY(double windowBottomInset READ windowBottomInset WRITE setWindowBottomInset NOTIFY geometryChanged)
    Q_PROPERTY(double windowSafeAreaBottom READ windowSafeAreaBottom WRITE setWindowSafeAreaBottom NOTIFY
                   geometryChanged)
    // The eased slide position, 0 hidden … 1 shown.
    Q_PROPERTY(double progress READ progress NOTIFY geometryChanged)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY geometryChanged)
    Q_PROPERTY(double contentBottomInset READ contentBottomInset NOTIFY geometryChanged)
    Q_PROPERTY(double contentSafeAreaBottom READ contentSafeAreaBottom NOTIFY geometryChanged)
    Q_PROPERTY(double panelBottom READ panelBottom NOTIFY geometryChanged)
    // The panel exists while the slide is not at rest at 0; it takes
    // touches only while the controller is visible (not while sliding out).
    Q_PROPERTY(bool panelBuilt READ panelBuilt NOTIFY shownChanged)
    Q_PROPERTY(bool panelTouchable READ panelTouchable NOTIFY shownChanged)
    // A fresh panel for every attachment of a text field.
    Q_PROPERTY(int panelKey READ panelKey NOTIFY shownChanged)
    // Counts the host's rebuilds (changes of the followed tuple).
    Q_PROPERTY(int rebuilds READ rebuilds NOTIFY shownChanged)

public:
    explicit SecureKeyboardHostState(QObject* parent = nullptr);

    double shortestSide() const { return m_shortestSide; }
    void setShortestSide(double value);
    double windowBottomInset() const { return m_bottomInset; }
    void setWindowBottomInset(double value);
    double windowSafeAreaBottom() const { return m_safeAreaBottom; }
    void setWindowSafeAreaBottom(double value);

    double progress() const;
    double panelHeight() const { return layout().panelHeight; }
    double contentBottomInset() const { return layout().contentBottomInset; }
    double contentSafeAreaBottom() const { return layout().contentSafeAreaBottom; }
    double panelBottom() const { return layout().panelBottom; }
    bool panelBuilt() const;
    bool panelTouchable() const { return m_shown.visible; }
    int panelKey() const { return m_shown.attachCount; }
    int rebuilds() const { return m_rebuilds; }

    // The slide, for tests that stop it at a given moment.
    QVariantAnimation& slide() { return m_slide; }
    // Follows a new controller tuple: nothing when it equals the shown one;
    // otherwise slides in or out and rebuilds.
    void follow(const SecureKeyboardHostTuple& tuple);

    // The window's back request: handled by the keyboard binding.
    Q_INVOKABLE bool popRoute(mervanta::AppRouter* router);

signals:
    void geometryChanged();
    void shownChanged();
    // The panel has slid fully in while the controller is still visible:
    // the view reveals the caret after the next frame.
    void slidIn();

private:
    SecureKeyboardHostLayout layout() const;
    SecureKeyboardHostTuple controllerTuple() const;
    void slideFinished();

    double m_shortestSide = 0;
    double m_bottomInset = 0;
    double m_safeAreaBottom = 0;
    QVariantAnimation m_slide;
    SecureKeyboardHostTuple m_shown;
    int m_rebuilds = 0;
};

} // namespace mervanta
