/*
 * Builds the starting draft of a compose request. The source mail is resolved first, since both
 * the recipients and the quoted part depend on it. Flags, topic and recipients are then filled in,
 * and the body grows from the initial lines to the divider, the header line and the source's
 * operations.
 */
#include "app/mail/workspace/engine/mail_reply_draft.h"

#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_formatters.h"
#include "app/mail/engine/mail_html_reader.h"

#include "app_localizations.h"

#include <QJsonObject>

#include <chrono>

namespace mervanta {

namespace mail_reply_draft_detail {

QJsonObject insert(const QString& text)
{
    return QJsonObject{{QStringLiteral("insert"), text}};
}

void append(QJsonArray& target, const QJsonArray& operations)
{
    // Operations are added one by one because appending the array itself would nest it as a single
    // element.
    for (const QJsonValue& operation : operations)
        target.append(operation);
}

MicrosecondTime microsecondsOf(const QDateTime& date)
{
    // Milliseconds become microseconds, so 1,500 turns into 1,500,000.
    return MicrosecondTime(std::chrono::microseconds(date.toMSecsSinceEpoch() * 1000));
}

} // namespace mail_reply_draft_detail

std::optional<MailMessage> mailComposeSource(const MailComposeRequest& request)
{
    if (request.source)
        return request.source;
    if (request.reply && !request.reply->messages.isEmpty())
        return request.reply->latest();
    return std::nullopt;
}

MailDraft mailComposeDraft(const MailComposeRequest& request, const QJsonArray& sourceBody,
                           const QJsonArray& initialBody, const MailFormat& format, const MailDirectory& directory,
                           const AppLocalizations& texts)
{
    using namespace mail_reply_draft_detail;
    MailDraft draft;
    draft.format = format;
    draft.forward = request.forward;
    // Forwarding wins over replying: a forward has a conversation too, but gets neither its thread
    // id nor recipients taken from the source.
    draft.reply = request.reply.has_value() && !request.forward;
    if (draft.reply)
        draft.thread = request.reply->id;
    if (request.reply)
        draft.topic = request.forward ? QStringLiteral("Fwd: ") + request.reply->subject : request.reply->subject;

    const std::optional<MailMessage> source = mailComposeSource(request);
    const QString me = directory.me().address;
    // A given person replaces the reply recipients entirely, and cc then stays unset even with
    // replyAll.
    if (request.person) {
        draft.recipients = {request.person->address};
    } else if (draft.reply && source) {
        draft.recipients = request.replyAll ? source->replyAllTo(me) : source->replyTo(me);
        if (request.replyAll)
            draft.cc = source->replyAllCc(me);
    }

    draft.body = initialBody;
    // Quoting needs both a conversation and a source; a request with only one of them keeps just
    // the initial body.
    if (!request.reply || !source)
        return draft;
    draft.body.append(insert(QStringLiteral("\n")));
    draft.body.append(mailDivider());
    draft.body.append(insert(QStringLiteral("\n")));
    const QString sender = directory.personFor(source->from).name;
    if (request.forward) {
        draft.body.append(insert(texts.mailForwardedFrom(sender) + QLatin1Char('\n')));
        append(draft.body, sourceBody);
    } else {
        const QString time = mailQuoteTime(texts, microsecondsOf(source->date));
        draft.body.append(insert(texts.mailReplyQuoteHeader(time, sender) + QLatin1Char('\n')));
        append(draft.body, mailQuotedBody(sourceBody));
    }
    return draft;
}

} // namespace mervanta
