/*
 * Works out the facts that mail screens need from mail data: who a reply goes to, who took part,
 * when a date range starts, which text key labels a value, and how attachments and suggestions
 * pass through JSON. The recipient and participant lists are gathered in a DistinctAddresses, so
 * the order of the append calls is the order of the result and the first mention of an address
 * wins. MailMessages reads through a MailMessageSource, which makes each list on first use, until
 * own() swaps the source for a private copy.
 */
#include "app/mail/engine/mail_models.h"

#include "app/mail/engine/mail_typography.h"

#include <QRegularExpression>
#include <QSet>

namespace mervanta {

namespace mail_models_detail {

// A list of addresses without the user's and without repeats, each address
// checked against a set: a mail may name thousands.
class DistinctAddresses {
public:
    explicit DistinctAddresses(const QString& me) : m_me(me) {}

    // Leaves `address` out from now on without listing it.
    void exclude(const QString& address) { m_seen.insert(address); }
    // Keeps the order of first mention. Addresses are compared exactly, letter case included.
    void append(const QStringList& more)
    {
        for (const QString& address : more) {
            if (address != m_me && !m_seen.contains(address)) {
                m_seen.insert(address);
                m_list.append(address);
            }
        }
    }
    QStringList list() const { return m_list; }

private:
    // A reference, not a copy: the string passed in must outlive this object, as it does in the
    // methods below, which use one only as a local.
    const QString& m_me;
    QSet<QString> m_seen;
    QStringList m_list;
};

} // namespace mail_models_detail

using mail_models_detail::DistinctAddresses;

// A reply to one's own mail goes on to the person it was written to: the first address of to, then
// cc, then bcc. With an empty to and a cc of b and c, that is b. The list is empty if the mail
// names nobody.
QStringList MailMessage::replyTo(const QString& me) const
{
    if (from != me)
        return {from};
    const QStringList all = to + cc + bcc;
    return all.isEmpty() ? QStringList() : QStringList{all.first()};
}

// On the user's own mail the sender drops out as `me`, which leaves the other recipients. A mail
// from the user to the user alone gives an empty list.
QStringList MailMessage::replyAllTo(const QString& me) const
{
    DistinctAddresses list(me);
    list.append({from});
    list.append(to);
    return list.list();
}

// Nobody is listed twice across the two reply fields: whoever replyAllTo names is excluded first.
// For a mail from a, to me and b, with cc b and c, replyAllTo gives a and b, and this gives c.
QStringList MailMessage::replyAllCc(const QString& me) const
{
    DistinctAddresses list(me);
    for (const QString& address : replyAllTo(me))
        list.exclude(address);
    list.append(cc);
    return list.list();
}

// Blind copies are shown only on mail the user sent.
QStringList MailMessage::visibleBcc(const QString& me) const
{
    return from == me ? bcc : QStringList();
}

QStringList MailMessage::callParticipants(const QString& me) const
{
    DistinctAddresses list(me);
    list.append({from});
    list.append(to);
    list.append(cc);
    return list.list();
}

// A const call may still write: the list for a place is made on the first request and kept in
// m_made, so later requests for that place do not call make again.
const QList<MailMessage>& MailMessageSource::messages(qsizetype place) const
{
    auto it = m_made.find(place);
    if (it == m_made.end())
        it = m_made.emplace(place, make(place)).first;
    return it->second;
}

QList<QUuid> MailMessages::ids() const
{
    QList<QUuid> ids;
    ids.reserve(size());
    visitIds([&ids](const QUuid& id) { ids.append(id); });
    return ids;
}

void MailMessages::visitIds(const std::function<void(const QUuid&)>& visit) const
{
    // While a source is set, m_list is not the content; the ids come straight from the source,
    // without a call to messages() here.
    if (m_source) {
        m_source->visitIds(m_place, visit);
        return;
    }
    for (const MailMessage& message : m_list)
        visit(message.id);
}

// Gives a list that may be changed. The first call copies the source's messages and lets go of the
// source, so later changes stay in this object; further calls return the same list.
QList<MailMessage>& MailMessages::own()
{
    if (m_source) {
        // The copy must come before the reset, which leaves no source to read from.
        m_list = m_source->messages(m_place);
        m_source.reset();
    }
    return m_list;
}

QString MailConversation::keyText() const
{
    return (anchor ? *anchor : id).toString(QUuid::WithoutBraces);
}

QStringList MailConversation::participants(const QString& me) const
{
    DistinctAddresses list(me);
    // Three passes, so that every sender comes before any to address, and those before any cc.
    // With mails from a to b and from c to a, the result is a, c, b.
    for (const MailMessage& message : messages)
        list.append({message.from});
    for (const MailMessage& message : messages)
        list.append(message.to);
    for (const MailMessage& message : messages)
        list.append(message.cc);
    return list.list();
}

// A conversation can hold messages from other folders; only those in its own folder are listed, in
// message order.
QList<QUuid> MailConversation::folderMails() const
{
    QList<QUuid> ids;
    for (const MailMessage& message : messages) {
        if (message.folder == folder)
            ids.append(message.id);
    }
    return ids;
}

// Either sign is enough: a file named photo.JPG counts whatever its type says, and an image/ type
// counts whatever the name.
bool MailAttachment::isImage() const
{
    static const QRegularExpression imageName(QStringLiteral("\\.(png|jpe?g|gif|webp)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return type.toLower().startsWith(QLatin1String("image/")) || imageName.match(name).hasMatch();
}

// The keys and value kinds must match what mailAttachmentFromJson checks. The size travels as a
// double, which is exact up to 2^53 bytes.
QJsonObject mailAttachmentJson(const MailAttachment& attachment)
{
    return QJsonObject{
        {QStringLiteral("name"), attachment.name},
        {QStringLiteral("type"), attachment.type},
        {QStringLiteral("email"), attachment.email.toString(QUuid::WithoutBraces)},
        {QStringLiteral("index"), attachment.index},
        {QStringLiteral("size"), double(attachment.size)},
    };
}

std::optional<MailAttachment> mailAttachmentFromJson(const QJsonObject& json)
{
    const QUuid email = QUuid::fromString(json.value(QLatin1String("email")).toString());
    // A missing key fails these checks like a value of the wrong kind, and an id that does not
    // parse comes back null, so nothing is built from partial data.
    if (email.isNull() || !json.value(QLatin1String("name")).isString()
        || !json.value(QLatin1String("type")).isString() || !json.value(QLatin1String("index")).isDouble()
        || !json.value(QLatin1String("size")).isDouble())
        return std::nullopt;
    MailAttachment attachment;
    attachment.name = json.value(QLatin1String("name")).toString();
    attachment.type = json.value(QLatin1String("type")).toString();
    attachment.email = email;
    attachment.index = json.value(QLatin1String("index")).toInt();
    attachment.size = qint64(json.value(QLatin1String("size")).toDouble());
    return attachment;
}

QJsonObject MailSuggestion::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("alias"), alias},
        {QStringLiteral("display"), display},
        {QStringLiteral("nickname"), nickname ? QJsonValue(*nickname) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("group"), group},
        {QStringLiteral("aliases"), QJsonArray::fromStringList(aliases)},
    };
}

std::optional<MailSuggestion> MailSuggestion::fromJson(const QJsonObject& json)
{
    const QJsonValue nickname = json.value(QLatin1String("nickname"));
    const QJsonValue aliases = json.value(QLatin1String("aliases"));
    // The nickname must be present, as a string or as null: a missing key is undefined, not null,
    // and is refused. toJson therefore writes null when there is none.
    if (!json.value(QLatin1String("id")).isString() || !json.value(QLatin1String("alias")).isString()
        || !json.value(QLatin1String("display")).isString() || !json.value(QLatin1String("group")).isBool()
        || !(nickname.isString() || nickname.isNull()) || !aliases.isArray())
        return std::nullopt;
    MailSuggestion suggestion;
    suggestion.id = json.value(QLatin1String("id")).toString();
    suggestion.alias = json.value(QLatin1String("alias")).toString();
    suggestion.display = json.value(QLatin1String("display")).toString();
    if (nickname.isString())
        suggestion.nickname = nickname.toString();
    suggestion.group = json.value(QLatin1String("group")).toBool();
    for (const QJsonValue& alias : aliases.toArray()) {
        // One alias that is not a string rejects the whole suggestion; an empty array is accepted.
        if (!alias.isString())
            return std::nullopt;
        suggestion.aliases.append(alias.toString());
    }
    return suggestion;
}

bool MailDraft::hasContent() const
{
    // A subject of only spaces counts as empty. The body text is worked out only when the subject
    // and all recipient fields are empty.
    return !topic.trimmed().isEmpty() || !recipients.isEmpty() || !cc.isEmpty() || !bcc.isEmpty()
           || !mailBodyText(body).isEmpty() || !attachments.isEmpty();
}

namespace mail_models_detail {

// Months and days are kept apart because a month has no fixed number of days; since() takes off
// the months first, then the days.
struct RangeSpan {
    int months;
    int days;
};

RangeSpan rangeSpan(MailDateRange range)
{
    switch (range) {
    case MailDateRange::day1: return {0, 1};
    case MailDateRange::days3: return {0, 3};
    case MailDateRange::week1: return {0, 7};
    case MailDateRange::weeks2: return {0, 14};
    case MailDateRange::month1: return {1, 0};
    case MailDateRange::months2: return {2, 0};
    case MailDateRange::months6: return {6, 0};
    case MailDateRange::year1: return {12, 0};
    }
    return {0, 1};
}

} // namespace mail_models_detail

// Counts back on the local calendar and keeps the time of day, so one day back across a clock
// change is not exactly 24 hours.
QDateTime MailDateRangeExtension::since(MailDateRange range, const QDateTime& now)
{
    const auto span = mail_models_detail::rangeSpan(range);
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    int year = today.year();
    int month = today.month() - span.months;
    // Borrows from the year: six months before February gives -4, which becomes August of the year
    // before. With spans of up to 12 months this runs at most once.
    while (month <= 0) {
        month += 12;
        --year;
    }
    // Keeps the day inside the shorter month: one month before 31 March 2024 is 29 February, not
    // an invalid date.
    const int day = std::min(today.day(), QDate(year, month, 1).daysInMonth());
    const QDate date = QDate(year, month, day).addDays(-span.days);
    const QTime time = local.time();
    return QDateTime(date, QTime(time.hour(), time.minute(), time.second(), time.msec()), Qt::LocalTime);
}

const char* MailDateRangeExtension::labelKey(MailDateRange range)
{
    switch (range) {
    case MailDateRange::day1: return "mailRange1Day";
    case MailDateRange::days3: return "mailRange3Days";
    case MailDateRange::week1: return "mailRange1Week";
    case MailDateRange::weeks2: return "mailRange2Weeks";
    case MailDateRange::month1: return "mailRange1Month";
    case MailDateRange::months2: return "mailRange2Months";
    case MailDateRange::months6: return "mailRange6Months";
    case MailDateRange::year1: return "mailRange1Year";
    }
    return "mailRange1Day";
}

const char* MailComposeErrorExtension::textKey(MailComposeError error)
{
    switch (error) {
    case MailComposeError::saveFailed: return "mailDraftSaveFailed";
    case MailComposeError::attachFailed: return "mailErrorAttachFailed";
    case MailComposeError::imageLimit: return "mailErrorImageLimit";
    case MailComposeError::noRecipients: return "mailErrorNoRecipients";
    case MailComposeError::invalidAddress: return "mailErrorInvalidAddress";
    case MailComposeError::empty: return "mailErrorEmptyMessage";
    case MailComposeError::sendFailed: return "mailErrorSendFailed";
    }
    return "mailErrorSendFailed";
}

// Send errors map onto only some of the compose errors; those for saving, attaching and the image
// limit do not come from here.
MailComposeError MailComposeErrorExtension::ofSend(MailSendError error)
{
    switch (error) {
    case MailSendError::noRecipients: return MailComposeError::noRecipients;
    case MailSendError::invalidAddress: return MailComposeError::invalidAddress;
    case MailSendError::empty: return MailComposeError::empty;
    case MailSendError::failed: return MailComposeError::sendFailed;
    }
    return MailComposeError::sendFailed;
}

const char* MailSortExtension::labelKey(MailSort sort)
{
    switch (sort) {
    case MailSort::date: return "mailSortDate";
    case MailSort::from: return "mailSortFrom";
    case MailSort::subject: return "mailSortSubject";
    case MailSort::attachments: return "mailSortAttachments";
    }
    return "mailSortDate";
}

// Ascending means oldest first, A to Z, or mails without attachments first, so these labels must
// agree with how the list is sorted.
const char* MailSortExtension::orderLabelKey(MailSort sort, bool ascending)
{
    switch (sort) {
    case MailSort::date: return ascending ? "mailSortOldestFirst" : "mailSortNewestFirst";
    case MailSort::from:
    case MailSort::subject: return ascending ? "mailSortAToZ" : "mailSortZToA";
    case MailSort::attachments:
        return ascending ? "mailSortWithoutAttachmentsFirst" : "mailSortWithAttachmentsFirst";
    }
    return "mailSortNewestFirst";
}

// Senders and subjects start at A to Z; dates start with the newest and attachments with the mails
// that have them.
bool MailSortExtension::defaultAscending(MailSort sort)
{
    return sort == MailSort::from || sort == MailSort::subject;
}

const char* MailFolder::labelKey(const EmailFolder& folder)
{
    // The numbers are positions in the folder variant, so reordering its alternatives would give
    // wrong labels without a compile error. Callers must handle the null result for a user folder.
    switch (folder.value.index()) {
    case 0: return "mailFolderInbox";
    case 1: return "mailFolderArchive";
    case 2: return "mailFolderOutbox";
    case 3: return "mailFolderSent";
    case 4: return "mailFolderDrafts";
    case 5: return "mailFolderTrash";
    default: return nullptr; // a user folder is labelled with its own name
    }
}

std::optional<EmailFolderTag> MailFolder::tag(const EmailFolder& folder)
{
    return EmailFolderTag::forFolder(folder);
}

bool MailFolder::movable(const EmailFolder& folder)
{
    return !std::holds_alternative<EmailFolder::Draft>(folder.value)
           && !std::holds_alternative<EmailFolder::Outbox>(folder.value);
}

// Drafts and the outbox stay ungrouped even when grouping by thread is switched on.
bool MailFolder::grouped(const EmailFolder& folder, bool groupByThread)
{
    return groupByThread && movable(folder);
}

bool MailFolder::isDrafts(const EmailFolder& folder)
{
    return std::holds_alternative<EmailFolder::Draft>(folder.value);
}

QStringList mailAddressList(const QString& text)
{
    QStringList addresses;
    qsizetype start = 0;
    // Runs one step past the end so that the last piece is taken without a closing separator; the
    // size test comes first, so at() is not called there. "a; b," gives a and b: the empty piece
    // after the comma is dropped. Repeats are kept.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char(';')) {
            const QString piece = text.mid(start, i - start).trimmed();
            if (!piece.isEmpty())
                addresses.append(piece);
            start = i + 1;
        }
    }
    return addresses;
}

} // namespace mervanta
