#pragma once

// The pop-out window's compose link: a proxy of one compose session of the
// main window, reached over the window channel. It keeps its own copy of
// the mail (fields, body, status), applies its own edits at once and
// forwards them, takes the main side's edits as they come, and falls back
// to a fresh snapshot ("resync") when an edit no longer fits its body. Every
// request that fails (error answer, nobody there, engine gone) counts as
// null. It also holds what this engine has of the main window's state and
// preferences: locked, obscured, the formatting-marks switch and the text
// replacements (both sent back when changed here), the text scale,
// spell-checking and automatic capitals. Its address directory is the
// engine's own.

#include "app/input/engine/text_replacement.h"
#include "app/mail/engine/mail_compose_link.h"

#include <QPointer>
#include <QSizeF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class MailDirectory;
class WindowChannel;

class MailComposeRemote : public MailComposeLink {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pop-out window's start")
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
    Q_PROPERTY(bool marks READ marks WRITE setMarks NOTIFY marksChanged)
    Q_PROPERTY(QString topic READ topic NOTIFY changed)
    Q_PROPERTY(bool reply READ reply NOTIFY changed)
    Q_PROPERTY(bool forward READ forward NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)

public:
    // `directory` is this engine's address directory (not owned).
    MailComposeRemote(std::shared_ptr<WindowChannel> channel, MailDirectory& directory, QObject* parent = nullptr);
    ~MailComposeRemote() override;

    // What the proxy asks of its own window's host: bring the window
    // forward, and close it (which ends this engine).
    std::function<void()> focusWindow;
    std::function<void()> closeWindow;

    // Installs the handler of the main side's requests, asks "ready" and
    // loads the snapshot; none when the answer is null (the window then has
    // nothing to show).
    QCoro::Task<std::optional<QVariantMap>> connect();

    void editFields(const QStringList& to, const QStringList& cc, const QStringList& bcc, const QString& topic,
                    const void* source) override;
    void editBody(const QJsonArray& delta, int length, const void* source) override;
    void resync() override;
    void discard() override;
    void close() override;
    void setError(std::optional<MailComposeError> error) override;
    QCoro::Task<void> attach(QStringList paths) override;
    QCoro::Task<void> removeAttachment(MailAttachment attachment) override;
    // "open" with the attachment's index.
    void openAttachment(const MailAttachment& attachment) override;
    QCoro::Task<bool> send(QString noSubject) override;
    QCoro::Task<std::optional<QStringList>> pickRecipients(std::shared_ptr<MailPickerContext> context,
                                                           QStringList addresses) override;
    QCoro::Task<QList<MailSuggestion>> suggestions(QString query, QStringList exclude) override;
    QCoro::Task<QStringList> expandGroup(MailSuggestion suggestion) override;
    MailDirectory* directory() const override { return m_directory; }
    void log(const QString& action, const QString& error) override;

    // The locked page's button: the main window comes forward.
    Q_INVOKABLE void showMain();
    // The host reported the window's outer size, or its maximised state.
    void setSize(QSizeF size);
    void setMaximized(bool maximized);
    // The window gained or lost the focus.
    void setFocused(bool focused);

    bool locked() const { return m_locked; }
    bool obscured() const { return m_obscured; }
    bool marks() const { return m_marks; }
    void setMarks(bool on);
    const TextReplacementTable& replacements() const { return m_replacements; }
    void setReplacements(const TextReplacementTable& table);
    bool autoCapitalize() const { return m_autoCapitalize; }
    bool spellCheck() const { return m_spellCheck; }
    double textScale() const { return m_textScale; }
    const QList<MailSuggestion>& directorySuggestions() const { return m_directorySuggestions; }
    const std::shared_ptr<WindowChannel>& channel() const { return m_channel; }

    // The main side's request `method` (the channel's handler).
    QCoro::Task<QVariant> handle(QString method, QVariant argument);

signals:
    void lockedChanged();
    void obscuredChanged();
    void marksChanged();
    void replacementsChanged();
    void autoCapitalizeChanged();

private:
    // A request whose failure counts as null.
    QCoro::Task<QVariant> call(QString method, QVariant argument = {});
    // The same, not awaited.
    void post(const QString& method, const QVariant& argument = {});
    void loadFields(const QVariantMap& fields);
    void loadBody(const QString& text);
    void loadStatus(const QVariantMap& status);
    void applyDirectory(const QString& text);
    void setLocked(bool on);
    void setObscured(bool on);
    void applyMarks(bool on);
    void applyReplacements(const QVariantList& flat);
    void finish();

    std::shared_ptr<WindowChannel> m_channel;
    QPointer<MailDirectory> m_directory;
    QList<MailSuggestion> m_directorySuggestions;
    bool m_locked = false;
    bool m_obscured = false;
    bool m_marks = false;
    TextReplacementTable m_replacements;
    bool m_autoCapitalize = true;
    bool m_spellCheck = true;
    double m_textScale = 1.0;
    bool m_connected = false;
    bool m_applyingMarks = false;
    bool m_applyingReplacements = false;
};

} // namespace mervanta
