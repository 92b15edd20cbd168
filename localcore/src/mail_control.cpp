/*
 * Turns a JSON request to seed mail into one call of MailDatabase::seed(). The handler checks the
 * command name first, then reads the counts and the folder, finds the profile and its session,
 * works out sender, body and extra recipients, and answers with the number of threads made. The
 * small readers above it throw std::invalid_argument for a value of the wrong kind, so such a
 * request fails before the mailbox is written.
 */
#include "mail_control.h"

#include "mail_database.h"
#include "service_hub.h"
#include "session.h"

#include <array>
#include <stdexcept>

namespace localcore {

namespace mail_control_detail {

// An explicit null counts as absent, so a "perThread" of null falls back to its default like a
// request without the member.
const JsonValue* mailMember(const JsonValue& request, const char* key)
{
    const JsonValue* value = request.find(key);
    return value && !value->isNull() ? value : nullptr;
}

// Returns a reference into the request, which must outlive its use; key serves the error message
// alone.
const std::string& mailText(const JsonValue& value, const char* key)
{
    if (!value.isString())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return value.asString();
}

int64_t mailInteger(const JsonValue& value, const char* key)
{
    if (!value.isInteger())
        throw std::invalid_argument(std::string("\"") + key + "\" is not an integer");
    return value.asInteger();
}

// No folder means the inbox. A name missing from the table below, such as one for drafts, throws.
MailFolder folderOf(const JsonValue& request)
{
    const JsonValue* folder = mailMember(request, "folder");
    if (!folder)
        return MailFolder{MailFolder::Inbox, {}};
    constexpr std::array<std::pair<const char*, MailFolder::Tag>, 5> names{
        {{"inbox", MailFolder::Inbox},
         {"archived", MailFolder::Archived},
         {"sent", MailFolder::Sent},
         {"trash", MailFolder::Trash},
         {"other", MailFolder::Other}}};
    const std::string& name = mailText(*folder, "folder");
    for (const auto& [text, tag] : names) {
        if (name != text)
            continue;
        // System folders carry an empty name; just "other" goes on to read the request's "name".
        if (tag != MailFolder::Other)
            return MailFolder{tag, {}};
        const JsonValue* folderName = mailMember(request, "name");
        if (!folderName)
            throw std::invalid_argument("a user folder needs its \"name\"");
        return MailFolder{tag, mailText(*folderName, "name")};
    }
    throw std::invalid_argument("\"folder\" names no folder mail is seeded into: " + name);
}

} // namespace mail_control_detail

std::optional<JsonValue> MailControl::handle(ServiceHub& hub, const std::string& name, const JsonValue& request)
{
    using namespace mail_control_detail;
    if (name != "seed_mail")
        return std::nullopt;

    const JsonValue* countValue = mailMember(request, "count");
    if (!countValue)
        throw std::invalid_argument("missing \"count\"");
    const int64_t count = mailInteger(*countValue, "count");
    const JsonValue* perThreadValue = mailMember(request, "perThread");
    const int64_t perThread = perThreadValue ? mailInteger(*perThreadValue, "perThread") : 1;
    if (count < 0 || perThread < 1)
        throw std::invalid_argument("\"count\" must not be negative and \"perThread\" must be at least 1");
    const MailFolder folder = folderOf(request);

    const JsonValue* profileFolder = mailMember(request, "profile");
    const std::shared_ptr<LocalProfile> profile = profileFolder
                                                      ? hub.profile(std::filesystem::path(mailText(*profileFolder, "profile")))
                                                      : hub.currentProfile();
    const std::shared_ptr<Session> session = profile->session();
    if (!session)
        throw std::invalid_argument("the profile has no open session");

    // A random sender differs from the account, so the mail counts as received. For sent it must
    // be the account itself, because seed() tells own mail from received by comparing the two.
    Uuid sender = folder.tag == MailFolder::Sent ? session->account() : Uuid::random();
    if (const JsonValue* senderValue = mailMember(request, "sender")) {
        const std::optional<Uuid> parsed = Uuid::parse(mailText(*senderValue, "sender"));
        if (!parsed)
            throw std::invalid_argument("\"sender\" is not a uid");
        sender = *parsed;
    }
    const JsonValue* bodyValue = mailMember(request, "body");
    const std::string body =
        bodyValue ? mailText(*bodyValue, "body")
                  : std::string("<div data-mail-format style=\"font-family:Roboto;font-size:16px\"><p>Hello</p></div>");

    const JsonValue* recipientsValue = mailMember(request, "moreRecipients");
    const int64_t moreRecipients = recipientsValue ? mailInteger(*recipientsValue, "moreRecipients") : 0;
    if (moreRecipients < 0)
        throw std::invalid_argument("\"moreRecipients\" must not be negative");

    // seed() starts a new thread after perThread mails: a count of 10 with perThread 4 gives
    // threads of 4, 4 and 2 mails, and the answer says 3.
    const std::vector<Uuid> threads = MailDatabase::of(*session)->seed(session->account(), folder, count, perThread,
                                                                       sender, body, moreRecipients);

    JsonValue answer = JsonValue::object();
    answer.set("ok", true);
    answer.set("threads", JsonValue::fromI64Exact(int64_t(threads.size())));
    return answer;
}

} // namespace localcore
