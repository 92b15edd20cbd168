#pragma once

#include "app/input/states/secure_keyboard_gestures.h"
#include "app/input/states/secure_keyboard_panel_source.h"
#include "app/input/states/secure_keyboard_rows.h"
#include "app/widgets/followed_localization_scope.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {


// The state of the secure keyboard panel: the keyboard language and its
// layout, the page (letters or one of the two symbol pages), shift and caps
// lock, the rows of keys laid out in the keys area, the suggestion row, the
// language picker and the touch handling of the keys area. A fresh state is
// made for every attachment of a text field. It never edits text itself:
// every change goes through its source, the keyboard's editing engine.
class SecureKeyboardState : public QObject, private SecureKeyboardGestures::Panel {
    Q_OBJECT
    QML_ELEMENT
    // Inputs: the application language code, the window's shortest side and
    // the keys area's width.
    Q_PROPERTY(QString appLanguage READ appLanguage WRITE setAppLanguage NOTIFY languageChanged)
    // The engine's localization scope, for the languages' names.
    Q_PROPERTY(mervanta::LocalizationScope* l10n READ l10n WRITE setL10n NOTIFY languageChanged)
    Q_PROPERTY(double shortestSide READ shortestSide WRITE setShortestSide NOTIFY geometryChanged)
    Q_PROPERTY(double keysWidth READ keysWidth WRITE setKeysWidth NOTIFY geometryChanged)
    Q_PROPERTY(double unit READ unit NOTIFY geometryChanged)
    Q_PROPERTY(double firstRowHeight READ firstRowHeight NOTIFY geometryChanged)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY geometryChanged)
    Q_PROPERTY(QString keyboardLanguage READ keyboardLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(int page READ page NOTIFY rowsChanged)
    Q_PROPERTY(bool shiftOn READ shiftOn NOTIFY rowsChanged)
    Q_PROPERTY(bool capsLock READ capsLock NOTIFY rowsChanged)
    // Every key: {id, text, icon, labelKey, kind, x, y, width, height,
    // gapLeft, gapRight, pressed}, in keys-area coordinates.
    Q_PROPERTY(QVariantList keys READ keys NOTIFY rowsChanged)
    Q_PROPERTY(bool showSuggestions READ showSuggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QStringList suggestionWords READ suggestionWords NOTIFY suggestionsChanged)
    Q_PROPERTY(bool languagePickerOpen READ languagePickerOpen NOTIFY languageChanged)
    // The picker's rows: {code, name, current}.
    Q_PROPERTY(QVariantList languages READ languages NOTIFY languageChanged)
    Q_PROPERTY(bool showLanguageTool READ showLanguageTool NOTIFY languageChanged)
    Q_PROPERTY(bool swiping READ swiping NOTIFY gestureChanged)
    Q_PROPERTY(QVariantList trail READ trail NOTIFY trailChanged)
    Q_PROPERTY(bool cursorMode READ cursorMode NOTIFY gestureChanged)
    // The open accent pop-up: {characters, left, top, cellWidth, height,
    // selected}; empty while closed.
    Q_PROPERTY(QVariantMap accentPopup READ accentPopup NOTIFY gestureChanged)

public:
    explicit SecureKeyboardState(QObject* parent = nullptr);
    SecureKeyboardState(SecureKeyboardPanelSource* source, QObject* parent = nullptr);
    ~SecureKeyboardState() override;

    // The source a panel made by the view uses (the keyboard's editing
    // engine, once one is installed).
    static SecureKeyboardPanelSource* defaultSource();
    static void setDefaultSource(SecureKeyboardPanelSource* source);

    QString appLanguage() const { return m_appLanguage; }
    void setAppLanguage(const QString& code);
    LocalizationScope* l10n() const;
    void setL10n(LocalizationScope* scope);
    double shortestSide() const { return m_shortestSide; }
    void setShortestSide(double value);
    double keysWidth() const override { return m_keysWidth; }
    void setKeysWidth(double value);
    double unit() const;
    double firstRowHeight() const override;
    double rowHeight() const override;
    QString keyboardLanguage() const { return m_keyboardLanguage; }
    bool rightToLeft() const;
    int page() const;
    bool shiftOn() const { return m_gestures.shiftOn(); }
    bool capsLock() const { return m_gestures.capsLock(); }
    QVariantList keys() const;
    const QList<SecureKeyboardRow>& rows() const { return m_rows; }
    bool showSuggestions() const;
    QStringList suggestionWords() const;
    bool languagePickerOpen() const { return m_pickerOpen; }
    QVariantList languages() const;
    bool showLanguageTool() const;
    bool swiping() const { return m_gestures.swiping(); }
    QVariantList trail() const;
    bool cursorMode() const { return m_gestures.cursorMode(); }
    QVariantMap accentPopup() const;
    bool englishShown() const { return m_englishShown; }
    SecureKeyboardGestures& gestures() { return m_gestures; }

    // The keys area's pointer events, in keys-area coordinates.
    Q_INVOKABLE void pointerDown(int pointer, double x, double y);
    Q_INVOKABLE void pointerMove(int pointer, double x, double y);
    Q_INVOKABLE void pointerUp(int pointer, double x, double y);
    Q_INVOKABLE void pointerCancel(int pointer);
    // The toolbar, the suggestion row and the language picker.
    Q_INVOKABLE void hideKeyboard();
    Q_INVOKABLE void hideSuggestions();
    Q_INVOKABLE void pickSuggestion(int index);
    Q_INVOKABLE void openLanguagePicker();
    Q_INVOKABLE void closeLanguagePicker();
    Q_INVOKABLE void pickLanguage(const QString& code);
    // Runs a key's tap action (also what accessibility activates).
    Q_INVOKABLE void tapKey(const QString& id) override;

signals:
    void languageChanged();
    void geometryChanged();
    void rowsChanged();
    void suggestionsChanged();
    void gestureChanged();
    void trailChanged();

private:
    // The gestures' view of the panel.
    bool laidOut() const override;
    std::optional<SecureKeyboardKeyHit> keyAt(QPointF position) const override;
    bool swipeAllowed() const override;
    std::optional<QStringList> accentsFor(const QString& id) const override;
    QStringList punctuation() const override;
    QString upper(const QString& text) const override;
    void insert(const QString& text) override;
    void backspace() override;
    void moveCaretVisually(int steps) override;
    void moveCaretLine(int lines) override;
    QVariant editingValue() const override;
    QStringList decodeSwipe(const QList<QPointF>& points, double keyWidth, double rowHeight,
                            double firstRowHeight) override;
    void swipeTyped(const QString& word, const QStringList& alternatives) override;
    void haptic(SecureKeyboardGestures::Haptic kind) override;

    SecureKeyboardLayoutFacts currentLayout() const;
    SecureKeyboardLayoutFacts ownLayout() const;
    bool englishKeyboard() const;
    bool autoShiftNow() const;
    bool alphabetKeyShown() const;
    SecureKeyboardFieldFacts field() const;
    void syncLanguage();
    void sourceChanged();
    void findTyped();
    const std::optional<SecureKeyboardSuggestionSet>& visibleSet() const;
    void rebuild();

    QPointer<SecureKeyboardPanelSource> m_source;
    FollowedLocalizationScope m_l10n;
    SecureKeyboardGestures m_gestures;
    QString m_appLanguage = QStringLiteral("en");
    QString m_keyboardLanguage;
    bool m_englishShown = false;
    bool m_pickerOpen = false;
    mutable std::optional<int> m_page;
    QVariant m_lastValue;
    double m_shortestSide = 0;
    double m_keysWidth = 0;
    QList<SecureKeyboardRow> m_rows;
    QSet<QString> m_letters;
    std::optional<SecureKeyboardSuggestionSet> m_typed;
    std::optional<SecureKeyboardSuggestionSet> m_alternatives;
    QVariant m_alternativesValue;
    std::optional<QString> m_dismissed;
    std::optional<Clock::TimerId> m_warmUp;
};

} // namespace mervanta
