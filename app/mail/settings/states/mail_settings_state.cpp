/*
 * Serves the mail settings pages: it reads the preferences, stores each choice in a detached task
 * and holds the editor for the signature, which is stored only by saveSignature. Changes of the
 * font, text size, list styles and grouping come back through the signals of Preferences, while
 * the signature, Cc and Bcc switches are kept in members and announced by their setters. Whether
 * the signature has unsaved changes is found by comparing its encoded text with the last saved
 * one. Images are shrunk in coroutines that check after each wait that this object still exists.
 */
#include "app/mail/settings/states/mail_settings_state.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/preferences.h"
#include "app/mail/engine/mail_formatting_marks.h"
#include "app/mail/engine/mail_typography.h"

#include <QFile>
#include <QJsonDocument>

namespace mervanta {

namespace mail_settings_state_detail {

// The settings pages' events are best effort: a failed log line never
// stops the choice it records.
void logChoice(const char* event, const char* screen, const QString& key, const QVariant& value)
{
    try {
        LogService::instance().logEvent(QString::fromLatin1(event), LogCategory::settings, QString::fromLatin1(screen),
                                        {{key, value}});
    } catch (...) {
    }
}

} // namespace mail_settings_state_detail

MailSettingsState::MailSettingsState(QObject* parent)
    : MailSettingsState(CoreService::instance().preferences(), parent)
{
}

MailSettingsState::MailSettingsState(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(&preferences)
    , m_editor(new MailEditorState(this))
    , m_addSignature(preferences.emailAddSignature())
    , m_showCc(preferences.emailShowCc())
    , m_showBcc(preferences.emailShowBcc())
{
    clipboardImage = [] { return mailClipboardImage(); };
    // A signature that mailSignatureBody cannot turn into a body is replaced by a plain one, so
    // the editor has something to load.
    const QJsonArray body = mailSignatureBody(preferences.emailSignature()).value_or(mailPlainBody(QString()));
    m_editor->setFormatMap(format());
    m_editor->load(body);
    // The baseline is taken from the editor and not from the stored text, since the two may be
    // written differently and an untouched signature would then count as changed. The edited
    // signal is connected only afterwards, so loading is not taken for an edit.
    m_savedSignature = encodedSignature();
    connect(m_editor, &MailEditorState::edited, this, &MailSettingsState::signatureEdited);
    m_editor->pasteImage = [this] { return pasteImage(); };

    // Grouping has no part in format(); its signal is in this list for the sake of changed().
    for (auto signal : {&Preferences::emailFontChanged, &Preferences::emailTextSizeChanged,
                        &Preferences::emailTextBulletStyleChanged, &Preferences::emailNumberingStyleChanged,
                        &Preferences::emailGroupByThreadChanged}) {
        connect(&preferences, signal, this, [this] {
            m_editor->setFormatMap(format());
            emit changed();
        });
    }
    // The switch for formatting marks lives in a shared object. setShowFormatting therefore emits
    // nothing itself, and a change made elsewhere reaches the pages by this connection as well.
    connect(&MailFormattingMarks::instance(), &MailFormattingMarks::valueChanged, this, &MailSettingsState::changed);
}

bool MailSettingsState::groupByThread() const
{
    return m_preferences && m_preferences->getEmailGroupByThread();
}

bool MailSettingsState::addSignature() const
{
    return m_addSignature;
}

QString MailSettingsState::fontName() const
{
    // Roboto is the answer both without preferences and when no font has been chosen.
    return m_preferences ? m_preferences->getEmailFont().value_or(QStringLiteral("Roboto")) : QStringLiteral("Roboto");
}

int MailSettingsState::textSizePoints() const
{
    // The preference is in pixels and the pages work in points; chooseTextSize converts the other
    // way before storing.
    return mailPixelsToPoints(m_preferences ? m_preferences->getEmailTextSize() : 16);
}

QString MailSettingsState::textSizeLabel() const
{
    return mailFontPointsLabel(textSizePoints());
}

int MailSettingsState::selectedTextSize() const
{
    const int points = textSizePoints();
    // -1 says that the stored size matches none of the sizes on offer.
    return mailFontPointSizes().contains(points) ? points : -1;
}

int MailSettingsState::bulletStyle() const
{
    return int(m_preferences ? m_preferences->getEmailTextBulletStyle() : EmailBulletStyle::circle);
}

int MailSettingsState::numberingStyle() const
{
    return int(m_preferences ? m_preferences->getEmailNumberingStyle() : EmailNumberingStyle::numberDot);
}

bool MailSettingsState::showFormatting() const
{
    return MailFormattingMarks::instance().value();
}

bool MailSettingsState::showCc() const
{
    return m_showCc;
}

bool MailSettingsState::showBcc() const
{
    return m_showBcc;
}

QVariantMap MailSettingsState::format() const
{
    if (!m_preferences)
        return mailFormatJson(MailFormat::standard()).toVariantMap();
    const MailFormat format =
        MailFormat::fromPreferences(m_preferences->getEmailFont(), m_preferences->getEmailTextSize(),
                                    m_preferences->getEmailTextBulletStyle(), m_preferences->getEmailNumberingStyle());
    return mailFormatJson(format).toVariantMap();
}

QStringList MailSettingsState::fontFamilies() const
{
    return mailFontFamilyNames();
}

QVariantList MailSettingsState::pointSizes() const
{
    QVariantList sizes;
    for (int points : mailFontPointSizes())
        sizes.append(points);
    return sizes;
}

void MailSettingsState::setEmojiOpen(bool open)
{
    if (m_emojiOpen == open)
        return;
    m_emojiOpen = open;
    emit emojiOpenChanged();
}

// Returns without waiting for the write, whose outcome is not reported back to the setters.
void MailSettingsState::store(QCoro::Task<void> setter)
{
    DetachedTask::start(std::move(setter));
}

void MailSettingsState::setGroupByThread(bool on)
{
    // No changed() is needed here, as the emailGroupByThreadChanged connection from the
    // constructor emits it.
    if (m_preferences)
        store(m_preferences->setEmailGroupByThread(on));
}

void MailSettingsState::setAddSignature(bool on)
{
    if (!m_preferences)
        return;
    // The member is set before the write starts, so that whoever reads addSignature() on changed()
    // gets the new value even if the write is still running. setShowCc and setShowBcc work the
    // same way.
    m_addSignature = on;
    store(m_preferences->setEmailAddSignature(on));
    emit changed();
}

void MailSettingsState::setShowFormatting(bool on)
{
    // The session stores the switch as a preference.
    MailFormattingMarks::instance().setValue(on);
}

void MailSettingsState::setShowCc(bool on)
{
    if (!m_preferences)
        return;
    m_showCc = on;
    store(m_preferences->setEmailShowCc(on));
    emit changed();
}

void MailSettingsState::setShowBcc(bool on)
{
    if (!m_preferences)
        return;
    m_showBcc = on;
    store(m_preferences->setEmailShowBcc(on));
    emit changed();
}

void MailSettingsState::chooseFont(const QString& name)
{
    if (!m_preferences)
        return;
    mail_settings_state_detail::logChoice("mail_font_selected", "mail_font_selection", QStringLiteral("font"), name);
    store(m_preferences->setEmailFont(name));
}

void MailSettingsState::chooseTextSize(int points)
{
    if (!m_preferences)
        return;
    mail_settings_state_detail::logChoice("mail_text_size_selected", "mail_text_size_selection",
                                          QStringLiteral("points"), points);
    store(m_preferences->setEmailTextSize(mailPointsToPixels(points)));
}

void MailSettingsState::chooseBulletStyle(int style)
{
    // A number outside the enum is dropped before it is logged or stored. The bound names square,
    // so a style declared after it would be refused until the bound is moved.
    if (!m_preferences || style < 0 || style > int(EmailBulletStyle::square))
        return;
    const auto value = EmailBulletStyle(style);
    mail_settings_state_detail::logChoice("mail_bullet_style_selected", "mail_bullet_style_selection",
                                          QStringLiteral("style"), EmailBulletStyleExtension::storedForm(value));
    store(m_preferences->setEmailTextBulletStyle(value));
}

void MailSettingsState::chooseNumberingStyle(int style)
{
    if (!m_preferences || style < 0 || style > int(EmailNumberingStyle::upperCaseLetterDot))
        return;
    // The names are picked by the enum's number, so they have to stand in its order. Four names
    // allow 0 to 3, and a new style needs both a name here and a new bound above.
    static const char* names[] = {"numberDot", "numberBracket", "lowerCaseLetterDot", "upperCaseLetterDot"};
    const auto value = EmailNumberingStyle(style);
    mail_settings_state_detail::logChoice("mail_numbering_style_selected", "mail_numbering_style_selection",
                                          QStringLiteral("style"), QString::fromLatin1(names[style]));
    store(m_preferences->setEmailNumberingStyle(value));
}

// An empty body gives nullopt, so clearing a signature that was never saved does not count as a
// change. Otherwise the compact JSON lets two bodies be compared as plain strings.
std::optional<QString> MailSettingsState::encodedSignature() const
{
    const QJsonArray operations = m_editor->bodyJson();
    if (mailBodyEmpty(operations))
        return std::nullopt;
    return QString::fromUtf8(QJsonDocument(operations).toJson(QJsonDocument::Compact));
}

void MailSettingsState::signatureEdited()
{
    // Comparing with the saved text means that undoing an edit also takes the dirty mark away. An
    // error is cleared by the next edit, even if the signature was dirty already, but not while
    // images are being inserted, as their own edits would wipe it.
    const bool dirty = encodedSignature() != m_savedSignature;
    const bool clearError = m_inserting == 0 && m_error != SignatureError::none;
    if (dirty == m_dirty && !clearError)
        return;
    m_dirty = dirty;
    if (clearError)
        m_error = SignatureError::none;
    emit signatureStateChanged();
}

void MailSettingsState::setError(SignatureError error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit signatureStateChanged();
}

void MailSettingsState::saveSignature()
{
    if (!m_preferences)
        return;
    // Encoded once, so that the text being stored and the new baseline cannot differ.
    const std::optional<QString> text = encodedSignature();
    store(m_preferences->setEmailSignature(text));
    m_savedSignature = text;
    m_dirty = false;
    emit signatureStateChanged();
}

void MailSettingsState::insertImageFiles(const QList<QUrl>& files)
{
    QList<std::optional<MailImageRecord>> images;
    for (const QUrl& url : files) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        // The dot is searched in the name alone, so one in a folder's name does not count. For
        // /tmp/logo.final.png the name is logo.final.png, its last dot is at 10 and the record
        // gets png; a name without a dot is passed whole.
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString name = path.mid(slash + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // An unreadable file keeps its place as nullopt, which insertImages turns into
            // attachFailed.
            images.append(std::nullopt);
            continue;
        }
        images.append(MailImageRecord{file.readAll(), dot < 0 ? name : name.mid(dot + 1)});
    }
    DetachedTask::start(insertImages(std::move(images)));
}

// Inserts the images one after another in the order given. A failure does not stop the rest, and
// the last one decides the error: an unreadable file followed by a good one still ends in
// attachFailed. When all go in, an earlier error is cleared.
QCoro::Task<void> MailSettingsState::insertImages(QList<std::optional<MailImageRecord>> images)
{
    QPointer<MailSettingsState> self(this);
    // This is a count and not a flag because a paste can start while files are still being shrunk;
    // the error stays protected until both are done.
    ++m_inserting;
    SignatureError error = SignatureError::none;
    for (const std::optional<MailImageRecord>& image : images) {
        if (!image || image->bytes.isEmpty()) {
            error = SignatureError::attachFailed;
            continue;
        }
        const MailImageRecord shrunk = co_await mailShrinkImage(*image);
        // The object may have been destroyed during the wait, so no member may be touched before
        // this check.
        if (!self)
            co_return;
        if (!m_editor->insertImage(shrunk))
            error = SignatureError::imageLimit;
    }
    --m_inserting;
    setError(error);
}

// The result tells whether the clipboard held an image, not whether it went in: a refused image
// still gives true and is reported as imageLimit.
QCoro::Task<bool> MailSettingsState::pasteImage()
{
    QPointer<MailSettingsState> self(this);
    const std::optional<MailImageRecord> image = clipboardImage ? clipboardImage() : std::nullopt;
    if (!image)
        co_return false;
    ++m_inserting;
    const MailImageRecord shrunk = co_await mailShrinkImage(*image);
    if (!self)
        co_return true;
    const bool inserted = m_editor->insertImage(shrunk);
    --m_inserting;
    setError(inserted ? SignatureError::none : SignatureError::imageLimit);
    co_return true;
}

} // namespace mervanta

#include "moc_mail_settings_state.cpp"
