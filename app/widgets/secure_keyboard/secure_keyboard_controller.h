#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace mervanta {

// The secure keyboard's languages: the selected layout (none follows the
// application language) and the layouts the user allowed. For now only what
// the preferences push into it; the keyboard itself comes later.
class SecureKeyboardController : public QObject {
    Q_OBJECT

public:
    static SecureKeyboardController& instance();

    // Keeps the selection and a copy of the allowed codes, then notifies.
    void setLanguages(std::optional<QString> selected, QStringList allowed);
    // Clears the shown flag and the languages.
    void resetForOnboarding();
    // The layout in use: the selected code, else `appLanguage`, resolved to
    // a code that has a layout.
    static QString languageFor(const QString& appLanguage);

    const std::optional<QString>& selectedLanguage() const { return m_selected; }
    const QStringList& allowedLanguages() const { return m_allowed; }
    bool shown() const { return m_shown; }

signals:
    void languagesChanged();

private:
    SecureKeyboardController() = default;

    std::optional<QString> m_selected;
    QStringList m_allowed;
    bool m_shown = false;
};

} // namespace mervanta
