#pragma once

// The mail settings page: the mail preferences it shows and sets, and the
// signature editor with its saving, its dirty flag and the error shown under
// it. The signature is stored as the JSON text of its delta operations,
// or null when it is blank.

#include "app/mail/editor/engine/mail_inline_images.h"
#include "app/mail/editor/states/mail_editor_state.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

class Preferences;

class MailSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool groupByThread READ groupByThread NOTIFY changed)
    Q_PROPERTY(bool addSignature READ addSignature NOTIFY changed)
    Q_PROPERTY(QString fontName READ fontName NOTIFY changed)
    Q_PROPERTY(int textSizePoints READ textSizePoints NOTIFY changed)
    Q_PROPERTY(QString textSizeLabel READ textSizeLabel NOTIFY changed)
    Q_PROPERTY(int selectedTextSize READ selectedTextSize NOTIFY changed)
    Q_PROPERTY(int bulletStyle READ bulletStyle NOTIFY changed)
    Q_PROPERTY(int numberingStyle READ numberingStyle NOTIFY changed)
    Q_PROPERTY(bool showFormatting READ showFormatting NOTIFY changed)
    Q_PROPERTY(bool showCc READ showCc NOTIFY changed)
    Q_PROPERTY(bool showBcc READ showBcc NOTIFY changed)
    Q_PROPERTY(QVariantMap format READ format NOTIFY changed)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
    Q_PROPERTY(QVariantList pointSizes READ pointSizes CONSTANT)
    Q_PROPERTY(mervanta::MailEditorState* signatureEditor READ signatureEditor CONSTANT)
    Q_PROPERTY(bool dirty READ dirty NOTIFY signatureStateChanged)
    Q_PROPERTY(bool imageLimitError READ imageLimitError NOTIFY signatureStateChanged)
    Q_PROPERTY(bool attachFailedError READ attachFailedError NOTIFY signatureStateChanged)
    Q_PROPERTY(bool emojiOpen READ emojiOpen WRITE setEmojiOpen NOTIFY emojiOpenChanged)

public:
    enum class SignatureError { none, imageLimit, attachFailed };
    Q_ENUM(SignatureError)

    explicit MailSettingsState(QObject* parent = nullptr);
    explicit MailSettingsState(Preferences& preferences, QObject* parent = nullptr);

    bool groupByThread() const;
    bool addSignature() const;
    QString fontName() const;
    int textSizePoints() const;
    QString textSizeLabel() const;
    // The size entry (in points) of the stored size, −1 when the stored
    // size is not one of the entries.
    int selectedTextSize() const;
    int bulletStyle() const;
    int numberingStyle() const;
    bool showFormatting() const;
    bool showCc() const;
    bool showBcc() const;
    QVariantMap format() const;
    QStringList fontFamilies() const;
    QVariantList pointSizes() const;
    MailEditorState* signatureEditor() const { return m_editor; }
    bool dirty() const { return m_dirty; }
    SignatureError error() const { return m_error; }
    // Which error the page shows under the signature editor.
    bool imageLimitError() const { return m_error == SignatureError::imageLimit; }
    bool attachFailedError() const { return m_error == SignatureError::attachFailed; }
    bool emojiOpen() const { return m_emojiOpen; }
    void setEmojiOpen(bool open);

    Q_INVOKABLE void setGroupByThread(bool on);
    Q_INVOKABLE void setAddSignature(bool on);
    Q_INVOKABLE void setShowFormatting(bool on);
    Q_INVOKABLE void setShowCc(bool on);
    Q_INVOKABLE void setShowBcc(bool on);
    // The four dialogs' choices: each is logged, stored and shown.
    Q_INVOKABLE void chooseFont(const QString& name);
    Q_INVOKABLE void chooseTextSize(int points);
    Q_INVOKABLE void chooseBulletStyle(int style);
    Q_INVOKABLE void chooseNumberingStyle(int style);

    // The signature as stored: none when the document is blank.
    std::optional<QString> encodedSignature() const;
    Q_INVOKABLE void saveSignature();
    // Inserts picked image files (read, shrunk, inserted in order); the
    // last error met is shown.
    Q_INVOKABLE void insertImageFiles(const QList<QUrl>& files);
    // A record without bytes stands for a file that could not be read.
    QCoro::Task<void> insertImages(QList<std::optional<MailImageRecord>> images);
    // The signature editor's paste hook: a picture from the clipboard is
    // shrunk and inserted (true); without one the editor pastes text.
    QCoro::Task<bool> pasteImage();
    // Where the pasted picture comes from (the clipboard unless a test
    // gives another source).
    std::function<std::optional<MailImageRecord>()> clipboardImage;

signals:
    void changed();
    void signatureStateChanged();
    void emojiOpenChanged();

private:
    void signatureEdited();
    void setError(SignatureError error);
    void store(QCoro::Task<void> setter);

    QPointer<Preferences> m_preferences;
    MailEditorState* m_editor = nullptr;
    std::optional<QString> m_savedSignature;
    bool m_dirty = false;
    SignatureError m_error = SignatureError::none;
    bool m_emojiOpen = false;
    // While pictures go in, their edits do not clear the error.
    int m_inserting = 0;
    bool m_addSignature = false;
    bool m_showCc = false;
    bool m_showBcc = false;
};

} // namespace mervanta
