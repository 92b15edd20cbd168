#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;

// The validation rules of the onboarding fields and of the advanced
// settings' value dialog. Each rule takes the field's text and answers a null
// text when it is acceptable, else the message to show under the field.
// Lengths are counted on the trimmed text in UTF-16 code units. The messages
// come from the catalogue of the engine the validator lives in (English when
// it lives in none); tests may give a catalogue of their own.
class Validator : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit Validator(QObject* parent = nullptr);
    explicit Validator(std::shared_ptr<const AppLocalizations> catalogue, QObject* parent = nullptr);
    ~Validator() override;

    Q_INVOKABLE QString validateUsernameSignIn(const QString& text) const;
    Q_INVOKABLE QString validateUsernameRouting(const QString& text) const;
    Q_INVOKABLE QString validateUsernameSignUp(const QString& text) const;
    Q_INVOKABLE QString validatePassword(const QString& text) const;
    // The confirmation and the password are compared exactly, untrimmed.
    Q_INVOKABLE QString validateConfirmPassword(const QString& confirmation, const QString& password) const;
    Q_INVOKABLE QString validateEmail(const QString& text) const;
    Q_INVOKABLE QString validateFirstName(const QString& text) const;
    Q_INVOKABLE QString validateLastName(const QString& text) const;
    Q_INVOKABLE QString validateInviteCode(const QString& text) const;
    Q_INVOKABLE QString validatePrivateServerUrl(const QString& text) const;
    Q_INVOKABLE QString validateCallTimeout(const QString& text) const;
    Q_INVOKABLE QString validateStunTurn(const QString& text) const;

    // Reads an optionally signed decimal or "0x" hexadecimal integer literal,
    // surrounding white space ignored; nothing for any other text.
    static std::optional<qint64> parseInteger(const QString& text);

    // The catalogue the messages come from.
    const AppLocalizations& catalogue() const;

private:
    QString validateUsername(const QString& text, qint64 minLength, qint64 maxLength) const;

    mutable std::shared_ptr<const AppLocalizations> m_catalogue;
};

} // namespace mervanta
