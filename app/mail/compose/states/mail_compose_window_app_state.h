#pragma once

// The pop-out compose window's application: its proxy, theme mode and
// language (laid out right to left for Arabic, Hebrew, Farsi and Urdu, read
// in ICU's canonical form so that the old "iw" counts as Hebrew), what
// covers the page (the locked page while the main window shows its PIN
// lock, which wins; else the privacy shield while it is in the background;
// the page stays underneath either, keeping what was typed), and the
// window's title: the trimmed subject, else "Forward", "Reply" or "New
// mail", sent to the host only when it changes.

#include "app/core/theme_mode.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace mervanta {

class LocalizationScope;
class MailComposeLink;
class MailComposeRemote;

class MailComposeWindowAppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pop-out window's start")
    Q_PROPERTY(mervanta::MailComposeLink* session READ session CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool showsLocked READ showsLocked NOTIFY coverChanged)
    Q_PROPERTY(bool showsShield READ showsShield NOTIFY coverChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool warmup READ warmup CONSTANT)
    // The composer's window layout (MailComposerState's).
    Q_PROPERTY(int composerLayout READ composerLayout CONSTANT)
    Q_MOC_INCLUDE("app/mail/engine/mail_compose_link.h")

public:
    enum class Cover { none, locked, obscured };
    Q_ENUM(Cover)

    // `locale` none: the system's language. `setTitle` sends a title to the
    // window's host.
    MailComposeWindowAppState(MailComposeRemote* link, ThemeMode themeMode, std::optional<QLocale> locale,
                              std::function<void(const QString&)> setTitle, bool warmup = false,
                              QObject* parent = nullptr);

    MailComposeRemote* link() const { return m_link; }
    // The link as the composer takes it.
    MailComposeLink* session() const;
    // The locked page's button: the main window comes forward.
    Q_INVOKABLE void showMain();
    ThemeMode themeMode() const { return m_themeMode; }
    const std::optional<QLocale>& locale() const { return m_locale; }
    bool rightToLeft() const { return m_rightToLeft; }
    bool dark() const;
    Cover cover() const { return m_cover; }
    bool showsLocked() const { return m_cover == Cover::locked; }
    bool showsShield() const { return m_cover == Cover::obscured; }
    const QString& title() const { return m_title; }
    bool warmup() const { return m_warmup; }
    static int composerLayout();

    // Whether a language (any form ICU takes) is written right to left.
    static bool rightToLeftLanguage(const QString& code);
    // The locale of the snapshot's "locale" entry: [language, script or
    // null, country or null]; none for null or anything else.
    static std::optional<QLocale> localeFrom(const QVariant& entry);

    // The engine's language, which the title's texts follow.
    void setLocalization(LocalizationScope* scope);

    // Retitles the window from the link (also when the language changed).
    Q_INVOKABLE void retitle();

signals:
    void darkChanged();
    void coverChanged();
    void titleChanged();

private:
    void updateCover();

    QPointer<MailComposeRemote> m_link;
    QPointer<LocalizationScope> m_scope;
    ThemeMode m_themeMode;
    std::optional<QLocale> m_locale;
    bool m_rightToLeft = false;
    bool m_warmup = false;
    Cover m_cover = Cover::none;
    QString m_title;
    std::optional<QString> m_sentTitle;
    std::function<void(const QString&)> m_setTitle;
};

} // namespace mervanta
