#pragma once

#include "app/routing/app_router.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

class Preferences;
class Validator;

// The advanced settings page: the call time-out in whole seconds and the
// SRTP port range, both stored in the core library's settings store without
// waiting (the rows change at once), and the link to call routing.
class AdvancedSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router MEMBER m_router NOTIFY routerChanged)
    Q_PROPERTY(QString callTimeoutText READ callTimeoutText NOTIFY callTimeoutChanged)
    Q_PROPERTY(int callTimeoutSeconds READ callTimeoutSeconds NOTIFY callTimeoutChanged)
    Q_PROPERTY(QString srtpRangeText READ srtpRangeText NOTIFY srtpRangeChanged)
    Q_PROPERTY(int srtpPortMin READ srtpPortMin NOTIFY srtpRangeChanged)
    Q_PROPERTY(int srtpPortMax READ srtpPortMax NOTIFY srtpRangeChanged)

public:
    explicit AdvancedSettingsState(QObject* parent = nullptr);
    explicit AdvancedSettingsState(Preferences& preferences, QObject* parent = nullptr);

    // Milliseconds as whole seconds (rounded down) and " s": 45999 is "45 s".
    static QString timeoutText(int milliseconds);
    // "Default" when both bounds are 0, else "lowest-highest".
    static QString rangeText(int lowest, int highest);

    QString callTimeoutText() const;
    int callTimeoutSeconds() const;
    QString srtpRangeText() const;
    int srtpPortMin() const;
    int srtpPortMax() const;

    Q_INVOKABLE void openCallRouting();
    Q_INVOKABLE void callTimeoutDialogOpened();
    Q_INVOKABLE void srtpDialogOpened();
    // The time-out dialog's validated text in seconds: stores milliseconds.
    Q_INVOKABLE void saveCallTimeout(const QString& seconds);
    Q_INVOKABLE void saveSrtpRange(int lowest, int highest);

signals:
    void routerChanged();
    void callTimeoutChanged();
    void srtpRangeChanged();

private:
    QPointer<Preferences> m_preferences;
    QPointer<AppRouter> m_router;
};

// The call routing page: local network (always on), media relay (on while a
// TURN list is held), peer to peer (on while a STUN list is held and only
// with media relay), the TURN and STUN values and the reset. The TURN list
// is [user name, password, server address]; a shorter list (the core
// library's default holds the address alone) shows its last element as the
// address and empty user name and password, and every save writes all three.
class CallRoutingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool mediaRelay READ mediaRelay NOTIFY changed)
    Q_PROPERTY(bool peerToPeer READ peerToPeer NOTIFY changed)
    Q_PROPERTY(QString turnUrl READ turnUrl NOTIFY changed)
    Q_PROPERTY(QString turnUsername READ turnUsername NOTIFY changed)
    Q_PROPERTY(QString turnPassword READ turnPassword NOTIFY changed)
    Q_PROPERTY(QString turnPasswordMasked READ turnPasswordMasked NOTIFY changed)
    Q_PROPERTY(QString stunUrl READ stunUrl NOTIFY changed)

public:
    explicit CallRoutingState(QObject* parent = nullptr);
    explicit CallRoutingState(Preferences& preferences, QObject* parent = nullptr);

    bool mediaRelay() const;
    bool peerToPeer() const;
    QString turnUrl() const;
    QString turnUsername() const;
    QString turnPassword() const;
    // One "." per character of the password.
    QString turnPasswordMasked() const;
    QString stunUrl() const;

    // The check boxes' handlers; each answers the value the box shows.
    Q_INVOKABLE bool setLocalNetwork(bool on);
    Q_INVOKABLE bool setMediaRelay(bool on);
    Q_INVOKABLE bool setPeerToPeer(bool on);
    // A row's edit dialog opens: logs its event ("turnURL", "turnUsername",
    // "turnPassword", "stunURL").
    Q_INVOKABLE void editOpened(const QString& row);
    Q_INVOKABLE void saveTurnUrl(const QString& text);
    Q_INVOKABLE void saveTurnUsername(const QString& text);
    Q_INVOKABLE void saveTurnPassword(const QString& text);
    Q_INVOKABLE void saveStunUrl(const QString& text);
    Q_INVOKABLE void resetToDefault();

signals:
    void changed();

private:
    void saveTurn(const QString& username, const QString& password, const QString& address);

    QPointer<Preferences> m_preferences;
};

// The value dialog of the advanced settings: one text checked on
// submission by the validator its kind names ("url", "username",
// "password", "timeout"; any other kind accepts everything). A secret value
// starts hidden.
class SetConfigValueState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool secret READ secret WRITE setSecret NOTIFY secretChanged)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool numeric READ numeric NOTIFY kindChanged)

public:
    explicit SetConfigValueState(QObject* parent = nullptr);
    ~SetConfigValueState() override;

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    bool secret() const { return m_secret; }
    void setSecret(bool secret);
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);
    QString error() const { return m_error; }
    bool numeric() const { return m_kind == QLatin1String("timeout"); }

    // The validator's message for `text`, or a null text when it passes.
    Q_INVOKABLE QString validate(const QString& text) const;
    // Validates; when the text passes emits `saved` with it trimmed and
    // answers true, else shows the message and answers false.
    Q_INVOKABLE bool submit(const QString& text);

signals:
    void kindChanged();
    void secretChanged();
    void hiddenChanged();
    void errorChanged();
    void saved(const QString& text);

private:
    QString m_kind;
    bool m_secret = false;
    bool m_hidden = false;
    QString m_error;
    Validator* m_validator;
};

// The SRTP port range dialog: each bound is checked on its own on
// submission (required, a number, 0 or 1..65535); the lowest may be above
// the highest.
class SetSrtpPortRangeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lowestError READ lowestError NOTIFY errorsChanged)
    Q_PROPERTY(QString highestError READ highestError NOTIFY errorsChanged)

public:
    explicit SetSrtpPortRangeState(QObject* parent = nullptr);

    QString lowestError() const { return m_lowestError; }
    QString highestError() const { return m_highestError; }

    // The message for one bound's text, or a null text when it passes.
    Q_INVOKABLE QString validatePort(const QString& text) const;
    // Validates both; when both pass emits `saved` with the two integers and
    // answers true.
    Q_INVOKABLE bool submit(const QString& lowest, const QString& highest);

signals:
    void errorsChanged();
    void saved(int lowest, int highest);

private:
    QString m_lowestError;
    QString m_highestError;
};

} // namespace mervanta
