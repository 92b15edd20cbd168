/*
 * Checks field texts and answers with the first message that applies, or a null string when none
 * does. Most rules trim the text, refuse an empty one, then test length or pattern, so the order
 * of the tests decides which message the user sees. The numeric rules go through parseInteger()
 * before checking their ranges. Messages come from a catalogue that is fetched on first need and
 * then kept.
 */
#include "app/widgets/validator.h"

#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

#include <QRegularExpression>

#include <limits>

namespace mervanta {

namespace {

// The rules' patterns each match the whole trimmed text; `\w` stands for
// the ASCII letters, the digits and the underscore.
const QRegularExpression& usernamePattern()
{
    // The lookahead refuses names made of digits alone: "123456" fails, "123456a" passes.
    static const QRegularExpression re(QStringLiteral(R"(\A(?![0-9]+\z)[a-zA-Z0-9_.+-]{3,254}\z)"));
    return re;
}

const QRegularExpression& emailPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(\A[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}\z)"));
    return re;
}

const QRegularExpression& urlPattern()
{
    // The scheme is optional but a dot is required, so "example.com/app" passes and "localhost"
    // fails. A colon fits only in the scheme, which rules out a port.
    static const QRegularExpression re(
        QStringLiteral(R"(\A(https?:\/\/)?([A-Za-z0-9_\-]+\.)+[A-Za-z0-9_\-]+(\/[A-Za-z0-9_\-]*)*\/?\z)"));
    return re;
}

const QRegularExpression& domainPattern()
{
    // Checks the characters only, not the structure, so a dotted IPv4 address passes too.
    static const QRegularExpression re(QStringLiteral(R"(\A[a-zA-Z0-9\-\.]+\z)"));
    return re;
}

// Required, then at least `minLength` after trimming.
QString requiredWithMinimum(const QString& text, qsizetype minLength, const QString& required, const QString& tooShort)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return required;
    if (trimmed.size() < minLength)
        return tooShort;
    return {};
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

Validator::Validator(QObject* parent)
    : QObject(parent)
{
}

Validator::Validator(std::shared_ptr<const AppLocalizations> catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(std::move(catalogue))
{
}

Validator::~Validator() = default;

const AppLocalizations& Validator::catalogue() const
{
    // The member is mutable so that this const getter can fill it; a catalogue given to the
    // constructor is never replaced.
    if (!m_catalogue)
        m_catalogue = onboardingCatalogue(this);
    return *m_catalogue;
}

std::optional<qint64> Validator::parseInteger(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    // One sign at most is taken off. A second one, as in "+-5", fails the digit test below.
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int base = 10;
    // The prefix is matched in lower case only and after the sign: "-0x10" gives -16, "0X10" gives
    // nothing.
    if (t.startsWith(QLatin1String("0x"))) {
        base = 16;
        t.remove(0, 2);
        // Checked here because toLongLong() itself accepts signs, spaces and a base prefix, which
        // would let "0x-5" through.
        if (t.isEmpty() || !std::all_of(t.begin(), t.end(), isHexDigit))
            return std::nullopt;
    } else if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, base);
    // Digits alone can still overflow 64 bits; such a number is refused. The value is not negative
    // at this point, so negating it below cannot overflow.
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

QString Validator::validateUsername(const QString& text, qint64 minLength, qint64 maxLength) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return catalogue().usernameRequired();
    if (trimmed.size() < minLength)
        return catalogue().usernameMinLength(int(minLength));
    // The narrowing to int happens only once the limit is exceeded, so the unbounded maximum of
    // the sign-in rule never reaches it.
    if (trimmed.size() > maxLength)
        return catalogue().usernameMaxLength(int(maxLength));
    return {};
}

QString Validator::validateUsernameSignIn(const QString& text) const
{
    // The maximum of the type stands for no upper limit; only the minimum of 2 applies.
    return validateUsername(text, 2, std::numeric_limits<qint64>::max());
}

QString Validator::validateUsernameRouting(const QString& text) const
{
    return validateUsernameSignIn(text);
}

QString Validator::validateUsernameSignUp(const QString& text) const
{
    // Length is settled first, so the pattern's wider range of 3 to 254 never decides here; it
    // adds the character set and the ban on digits alone.
    if (QString message = validateUsername(text, 6, 25); !message.isNull())
        return message;
    if (!usernamePattern().match(text.trimmed()).hasMatch())
        return catalogue().invalidUsername();
    return {};
}

QString Validator::validatePassword(const QString& text) const
{
    // Both messages are evaluated as arguments before the test, so the catalogue is fetched even
    // for an acceptable text.
    return requiredWithMinimum(text, 6, catalogue().passwordRequired(), catalogue().passwordMinLength());
}

QString Validator::validateConfirmPassword(const QString& confirmation, const QString& password) const
{
    if (confirmation != password)
        return catalogue().onboardingPasswordMismatch();
    return {};
}

QString Validator::validateEmail(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return catalogue().emailRequired();
    if (!emailPattern().match(trimmed).hasMatch())
        return catalogue().invalidEmailError();
    return {};
}

QString Validator::validateFirstName(const QString& text) const
{
    return requiredWithMinimum(text, 2, catalogue().firstnameRequired(), catalogue().firstnameMinLength());
}

QString Validator::validateLastName(const QString& text) const
{
    return requiredWithMinimum(text, 2, catalogue().lastnameRequired(), catalogue().lastnameMinLength());
}

QString Validator::validateInviteCode(const QString& text) const
{
    const QString trimmed = text.trimmed();
    // The code is optional: an empty text passes, while "ab" is refused.
    if (!trimmed.isEmpty() && trimmed.size() < 3)
        return catalogue().inviteCodeMinLength();
    return {};
}

QString Validator::validatePrivateServerUrl(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return catalogue().privateServerRequired();
    if (!urlPattern().match(trimmed).hasMatch())
        return catalogue().privateServerInvalidUrl();
    return {};
}

QString Validator::validateCallTimeout(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return catalogue().fieldRequired();
    // The shared parser also takes hexadecimal here, so "0x10" counts as 16. Both limits, 10 and
    // 3600, are themselves accepted.
    const std::optional<qint64> value = parseInteger(text);
    if (!value)
        return catalogue().timeoutMustBeNumber();
    if (*value < 10)
        return catalogue().timeoutTooShort();
    if (*value > 3600)
        return catalogue().timeoutTooLong();
    return {};
}

QString Validator::validateStunTurn(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return catalogue().fieldRequired();
    const qsizetype colon = text.indexOf(u':');
    // Exactly one colon is allowed, so "stun:example.com:3478" and IPv6 addresses are refused as a
    // format error before host or port is looked at.
    if (colon < 0 || colon != text.lastIndexOf(u':'))
        return catalogue().invalidFormat();
    // Each side is trimmed by itself, so "example.com : 3478" is accepted.
    const QString host = text.left(colon).trimmed();
    const QString port = text.mid(colon + 1).trimmed();
    if (host.isEmpty())
        return catalogue().domainRequired();
    if (!domainPattern().match(host).hasMatch())
        return catalogue().invalidDomain();
    if (port.isEmpty())
        return catalogue().portRequired();
    const std::optional<qint64> number = parseInteger(port);
    if (!number)
        return catalogue().portMustBeNumber();
    if (*number < 1 || *number > 65535)
        return catalogue().portOutOfRange();
    return {};
}

} // namespace mervanta

#include "moc_validator.cpp"
