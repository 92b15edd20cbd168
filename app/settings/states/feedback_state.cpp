/*
 * Turns the user's feedback into a "mailto" address, has the desktop open it and shows whether
 * that worked. submit() starts runSubmit(), which validates the text, sets the busy flag, builds
 * the address, opens it, reports the result and clears the flag. The platform is reached through
 * the functions in Services, so those steps stay the same whatever is plugged in. The coroutine
 * has no suspension point, so it runs through in one go.
 */
#include "app/settings/states/feedback_state.h"

#include "api/async/detached_task.h"
#include "app/settings/states/settings_event_log.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

#include <QDesktopServices>

#include <cstring>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace mervanta {

namespace {

// A handler is registered when xdg-mime names a desktop entry for the scheme.
bool platformCanOpenMail()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return false;
    QProcess query;
    query.start(program, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // Blocks the calling thread for up to five seconds. A program that fails to start, runs out of
    // time, crashes or returns an error code counts as no handler.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    // An empty answer means no handler, even with exit code 0.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

FeedbackState::Services FeedbackState::platformServices()
{
    Services services;
    services.canOpenMail = platformCanOpenMail;
    services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    services.showResult = [](const QString& text, bool success) {
        showActionResults(text, success ? ActionResultState::success : ActionResultState::failure);
    };
    services.supportAddress = QString::fromUtf8(MERVANTA_FEEDBACK_MAILBOX);
    return services;
}

FeedbackState::FeedbackState(QObject* parent) : FeedbackState(platformServices(), parent) {}

FeedbackState::FeedbackState(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {}

QString FeedbackState::encodeComponent(const QString& text)
{
    static const char* const digits = "0123456789ABCDEF";
    QString encoded;
    for (const char c : text.toUtf8()) {
        // Plain char may be signed; as an unsigned byte the value stays within 0 to 255, so the
        // shift below gives a valid index into the digits.
        const auto byte = static_cast<unsigned char>(c);
        // The test for 0 is needed because strchr also finds the string's terminator, which would
        // let a zero byte through unencoded.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || (byte != 0 && std::strchr("-_.!~*'()", byte))) {
            encoded += QLatin1Char(char(byte));
        } else {
            encoded += QLatin1Char('%');
            // The high half comes first: "é" is the bytes C3 A9 in UTF-8, and C3 splits into 12
            // and 3, so the result is "%C3%A9". A space becomes "%20".
            encoded += QLatin1Char(digits[byte >> 4]);
            encoded += QLatin1Char(digits[byte & 0xF]);
        }
    }
    return encoded;
}

QString FeedbackState::mailtoUri(const QString& address, const QString& body)
{
    // The address is inserted as given and must already be fit for a URI. In the body an "&"
    // becomes "%26", so user text cannot start another header field.
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
           + encodeComponent(QStringLiteral("Feedback from user")) + QStringLiteral("&body=") + encodeComponent(body);
}

void FeedbackState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void FeedbackState::submit(const QString& text)
{
    if (!m_busy)
        DetachedTask::start(runSubmit(text));
}

QCoro::Task<void> FeedbackState::runSubmit(QString text)
{
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    // A null string stands for no error. A valid text therefore also clears the message that an
    // earlier blank one left behind.
    const QString message = text.trimmed().isEmpty() ? texts->fieldEmptyError() : QString();
    if (m_error != message) {
        m_error = message;
        emit errorChanged();
    }
    if (!message.isNull() || m_busy)
        co_return;
    logSettingsEvent(QStringLiteral("feedback_submitted"), LogCategory::settings, QStringLiteral("send_feedback"));
    setBusy(true);
    // Strict mode makes a malformed address invalid instead of having Qt repair it, and the
    // isValid() test below then reports a failure.
    const QUrl uri(mailtoUri(m_services.supportAddress, text.trimmed()), QUrl::StrictMode);
    bool opened = false;
    try {
        // The order matters: openUrl runs only for a valid address and after a mail program was
        // found.
        opened = uri.isValid() && m_services.canOpenMail() && m_services.openUrl(uri);
    } catch (...) {
        // An exception from the platform functions ends as a failure, so the result is still shown
        // and the busy flag is still cleared.
        opened = false;
    }
    m_services.showResult(opened ? texts->feedbackSubmittedSuccessfully() : texts->feedbackSubmissionFailed(), opened);
    setBusy(false);
    co_return;
}

} // namespace mervanta

#include "moc_feedback_state.cpp"
