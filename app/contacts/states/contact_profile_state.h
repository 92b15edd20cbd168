#pragma once

// The contact profile page: the identity rows, the protection badge and
// fingerprint, the mute switch's value, and clearing the conversation,
// which reports "Conversation cleared" only when the core has cleared it.

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mervanta {

// A panel title as drawn: upper case.
QString profilePanelTitle(const QString& title);

class ContactProfileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString display READ display NOTIFY contactChanged)
    Q_PROPERTY(QString username READ username NOTIFY contactChanged)
    Q_PROPERTY(QString email READ email NOTIFY contactChanged)
    Q_PROPERTY(bool keysAvailable READ keysAvailable NOTIFY contactChanged)
    // The fingerprint, or empty when there is none (the view shows "No Keys Available").
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY contactChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY contactChanged)
    // The protection badge: its colour (ARGB) and catalogue key, and whether
    // it carries the shield icon.
    Q_PROPERTY(QString badgeKey READ badgeKey NOTIFY contactChanged)
    Q_PROPERTY(bool badgeIcon READ keysAvailable NOTIFY contactChanged)
    // The theme's primary colour, which the badge takes when keys are
    // available; `badgeColour` follows both it and the contact.
    Q_PROPERTY(QColor primaryColour READ primaryColour WRITE setPrimaryColour NOTIFY contactChanged)
    Q_PROPERTY(QColor badgeColour READ badgeColour NOTIFY contactChanged)
    // The screen name its log events carry ("group_profile" on a group's page).
    Q_PROPERTY(QString screenName MEMBER m_screenName NOTIFY contactChanged)

public:
    static constexpr quint32 badgeGrey = 0xFF81807F;

    explicit ContactProfileState(QObject* parent = nullptr);

    void setContact(const QString& display, const QStringList& aliases, const std::optional<QString>& fingerprint,
                    bool muted);

    QString display() const { return m_display; }
    QString username() const { return m_username; }
    QString email() const { return m_email; }
    bool keysAvailable() const { return m_fingerprint.has_value(); }
    QString fingerprint() const { return m_fingerprint.value_or(QString()); }
    bool muted() const { return m_muted; }
    QString badgeKey() const
    {
        return keysAvailable() ? QStringLiteral("cryptoLevelCnsa") : QStringLiteral("cryptoLevelNiap");
    }
    // The badge colour: the theme's primary with keys, else grey.
    QColor badgeColor(const QColor& primary) const;
    QColor primaryColour() const { return m_primaryColour; }
    void setPrimaryColour(const QColor& colour);
    QColor badgeColour() const { return badgeColor(m_primaryColour); }

    // Clears the conversation (waiting for the command's first item).
    void setClearConversation(std::function<QCoro::Task<void>()> clear) { m_clear = std::move(clear); }
    Q_INVOKABLE void clearConversation();
    // A copyable value: onto the clipboard as plain text.
    Q_INVOKABLE void copyToClipboard(const QString& text) const;
    // The badge was tapped.
    Q_INVOKABLE void openCryptoLevel();

signals:
    void contactChanged();
    // The success sheet with the catalogue key, or the failure sheet with the
    // error's text.
    void cleared();
    void clearFailed(const QString& error);
    void navigate(const QString& location);

private:
    QCoro::Task<void> runClear();

    QString m_display;
    QString m_username;
    QString m_email;
    std::optional<QString> m_fingerprint;
    bool m_muted = false;
    QColor m_primaryColour;
    std::function<QCoro::Task<void>()> m_clear;
    QString m_screenName = QStringLiteral("contact_profile");
};

} // namespace mervanta
