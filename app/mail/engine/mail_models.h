#pragma once

// The mail engine's value types: how the store hands the core library's mail
// records to the mail screens and the compose session, the draft that the
// composer edits, the list filter and sort, and the folder rules.

#include "api/contacts/uid.h"
#include "api/mail/email_folder.h"
#include "api/mail/email_folder_tag.h"
#include "api/mail/email_sent_status.h"
#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_format.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mervanta {

// How an address is shown. `address` is lower-cased; "me" is the user's
// placeholder until the own contact is known.
struct MailPerson {
    QString address;
    QString name;
    std::optional<QUuid> picture;
    friend bool operator==(const MailPerson&, const MailPerson&) = default;
};

// One mail as the screens show it; addresses are the registered address of
// each Uid, else its text form.
struct MailMessage {
    QUuid id;
    QString from;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    // One entry per recipient of to, cc, bcc (a later duplicate wins).
    QList<std::pair<QString, EmailSentStatus>> status;
    QDateTime date;
    bool unread = false;
    EmailFolder folder;

    // The sender unless it is the user, else the first recipient.
    QStringList replyTo(const QString& me) const;
    // The sender (unless the user) and the to addresses, without the user.
    QStringList replyAllTo(const QString& me) const;
    // The cc addresses without the user and without any of replyAllTo.
    QStringList replyAllCc(const QString& me) const;
    // Bcc only on the user's own mail.
    QStringList visibleBcc(const QString& me) const;
    // From, to, cc without the user.
    QStringList callParticipants(const QString& me) const;
};

// Where the messages of a folder's rows are made from when a row's messages
// are first read: a folder of thousands of rows makes only those that are
// shown, searched or acted on. What is made is kept, so every copy of a row
// reads the same messages. Used on one thread only.
class MailMessageSource {
public:
    virtual ~MailMessageSource() = default;
    // The messages of the source's row `place`, made at the first call.
    const QList<MailMessage>& messages(qsizetype place) const;
    // Each id of those messages, oldest first, without making them.
    virtual void visitIds(qsizetype place, const std::function<void(const QUuid&)>& visit) const = 0;

protected:
    virtual QList<MailMessage> make(qsizetype place) const = 0;

private:
    // Node-based: references handed out stay valid as others are made.
    mutable std::unordered_map<qsizetype, QList<MailMessage>> m_made;
};

// A row's messages, oldest first: a list of its own, or a place in a
// source whose messages are made when first read. Reads like a constant
// list; writing through `operator[]` first gives the row a list of its own.
class MailMessages {
public:
    MailMessages() = default;
    MailMessages(QList<MailMessage> list) : m_list(std::move(list)) {}
    MailMessages(std::initializer_list<MailMessage> list) : m_list(list) {}
    MailMessages(std::shared_ptr<const MailMessageSource> source, qsizetype place, qsizetype size)
        : m_source(std::move(source)), m_place(place), m_size(size)
    {
    }

    const QList<MailMessage>& list() const { return m_source ? m_source->messages(m_place) : m_list; }
    operator const QList<MailMessage>&() const { return list(); }
    qsizetype size() const { return m_source ? m_size : m_list.size(); }
    bool isEmpty() const { return size() == 0; }
    const MailMessage& first() const { return list().first(); }
    const MailMessage& last() const { return list().last(); }
    const MailMessage& operator[](qsizetype i) const { return list()[i]; }
    MailMessage& operator[](qsizetype i) { return own()[i]; }
    QList<MailMessage>::const_iterator begin() const { return list().cbegin(); }
    QList<MailMessage>::const_iterator end() const { return list().cend(); }
    QList<MailMessage>::const_iterator cbegin() const { return list().cbegin(); }
    QList<MailMessage>::const_iterator cend() const { return list().cend(); }
    // The messages' ids, oldest first; a row not yet read is not made.
    QList<QUuid> ids() const;
    void visitIds(const std::function<void(const QUuid&)>& visit) const;
    // Whether the messages are still to be made from a source.
    bool deferred() const { return m_source != nullptr; }

private:
    QList<MailMessage>& own();

    std::shared_ptr<const MailMessageSource> m_source;
    qsizetype m_place = 0;
    qsizetype m_size = 0;
    QList<MailMessage> m_list;
};

// One row of a folder's list: a thread, or a single mail (`anchor` set).
struct MailConversation {
    QUuid id;
    EmailFolder folder;
    QString subject;
    // Oldest first; never empty.
    MailMessages messages;
    int unread = 0;
    std::optional<QUuid> anchor;
    std::optional<QUuid> draft;
    // The newest message's date, known without reading the messages; set
    // by the folder's row builders for messages still read from their
    // source (a row whose messages were given or written reads `latest()`).
    std::optional<QDateTime> latestDate;

    const MailMessage& latest() const { return messages.last(); }
    QDateTime newest() const { return latestDate && messages.deferred() ? *latestDate : latest().date; }
    // The text half of the row key: the anchor, else the thread id.
    QString keyText() const;
    // Senders, then to, then cc of every message; repeats and the user out.
    QStringList participants(const QString& me) const;
    // The ids of the messages that lie in the row's own folder.
    QList<QUuid> folderMails() const;
};

// A row key within its folder: what the store's row sets are keyed by.
struct MailRowKey {
    EmailFolder folder;
    QString key;
    friend bool operator==(const MailRowKey&, const MailRowKey&) = default;
};

inline size_t qHash(const MailRowKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.folder, key.key);
}

struct MailAttachment {
    QString name;
    QString type;
    QUuid email;
    int index = 0;
    qint64 size = 0;

    // An image type, or a file name ending in png, jpg, jpeg, gif or webp.
    bool isImage() const;
    friend bool operator==(const MailAttachment&, const MailAttachment&) = default;
};

// {"name", "type", "email", "index", "size"} on the window channel.
QJsonObject mailAttachmentJson(const MailAttachment& attachment);
std::optional<MailAttachment> mailAttachmentFromJson(const QJsonObject& json);

// A recipient suggestion: a person by main alias, or a group by uid text.
struct MailSuggestion {
    QString id;
    QString alias;
    QString display;
    std::optional<QString> nickname;
    bool group = false;
    // Main alias then the others, trimmed and lower-cased; empty for a group.
    QStringList aliases;

    QJsonObject toJson() const;
    // Every key with its type, or none.
    static std::optional<MailSuggestion> fromJson(const QJsonObject& json);
    friend bool operator==(const MailSuggestion&, const MailSuggestion&) = default;
};

// One change announced by a compose link to the composers that show it.
struct MailComposeEdit {
    const void* source = nullptr;
    bool fields = false;
    std::optional<QJsonArray> delta;
    std::optional<int> length;
    bool reset = false;
};

struct MailContent {
    // The body as read: a delta document whose texts every holder (the
    // cache, the reading pane, the body view's document) shares.
    MailDelta body;
    MailFormat format;
    QList<MailAttachment> attachments;
};

// A mail being written; the compose session owns it, the store saves it.
struct MailDraft {
    std::optional<QUuid> email;
    std::optional<QUuid> thread;
    bool reply = false;
    bool forward = false;
    QString topic;
    QStringList recipients;
    QStringList cc;
    QStringList bcc;
    QJsonArray body;
    QList<MailAttachment> attachments;
    MailFormat format;

    // A subject, a recipient, body text or an attachment (an embed alone
    // does not count).
    bool hasContent() const;
};

enum class MailSendError { noRecipients, invalidAddress, empty, failed };

class MailSendException : public std::exception {
public:
    explicit MailSendException(MailSendError error) : m_error(error) {}
    MailSendError error() const { return m_error; }
    const char* what() const noexcept override { return "mail send failed"; }

private:
    MailSendError m_error;
};

// The error a composer shows; the order is the index sent to pop-out
// windows.
enum class MailComposeError { saveFailed, attachFailed, imageLimit, noRecipients, invalidAddress, empty, sendFailed };

class MailComposeErrorExtension {
public:
    // The catalogue key of the error's text.
    static const char* textKey(MailComposeError error);
    // What a failed send shows: the same check, or sendFailed.
    static MailComposeError ofSend(MailSendError error);
};

// The list's age filter: back a number of calendar months, then days.
enum class MailDateRange { day1, days3, week1, weeks2, month1, months2, months6, year1 };

class MailDateRangeExtension {
public:
    // The start of the range in local time: months back (the day clamped to
    // that month), then days back; now's time of day.
    static QDateTime since(MailDateRange range, const QDateTime& now);
    static const char* labelKey(MailDateRange range);
};

enum class MailSort { date, from, subject, attachments };

class MailSortExtension {
public:
    static const char* labelKey(MailSort sort);
    static const char* orderLabelKey(MailSort sort, bool ascending);
    // A new sort key's direction: A to Z for from and subject.
    static bool defaultAscending(MailSort sort);
};

// The rules of the folders.
class MailFolder {
public:
    static const char* labelKey(const EmailFolder& folder);
    static std::optional<EmailFolderTag> tag(const EmailFolder& folder);
    // Drafts and Outbox keep their mails.
    static bool movable(const EmailFolder& folder);
    // A folder lists threads when mail is grouped and it is movable.
    static bool grouped(const EmailFolder& folder, bool groupByThread);
    static bool isDrafts(const EmailFolder& folder);
};

// How many addresses of one list of a mail are shown and looked up in the
// directory; a row's names and a mail's header field leave the rest out
// behind a mark, and the rest keep the text form of their uid.
inline constexpr qsizetype mailShownAddressLimit = 100;

// The text cut at "," and ";", pieces trimmed, empty ones dropped.
QStringList mailAddressList(const QString& text);

} // namespace mervanta
