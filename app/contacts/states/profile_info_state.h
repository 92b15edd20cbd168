#pragma once

// The profile header of a contact or group: the name with in-place editing
// (a person's nickname, a group's name), the quick actions it offers, and
// the favourite mark. Taken once from the contact when the header is made.

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/groups/group_result.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace mervanta {

// What the header sends to the core library for its contact.
class ProfileHeaderCommands {
public:
    virtual ~ProfileHeaderCommands() = default;
    // Each waits for the command's first item.
    virtual QCoro::Task<void> setNickname(QString nickname) = 0;
    virtual QCoro::Task<void> setFavorite(bool favorite) = 0;
    // The group command's results (pending, then the outcome).
    virtual Stream<GroupResult> renameGroup(QString name) = 0;
};

class ProfileInfoState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY contactChanged)
    Q_PROPERTY(bool inactive READ inactive WRITE setInactive NOTIFY contactChanged)
    Q_PROPERTY(QString mainAlias READ mainAlias NOTIFY contactChanged)
    Q_PROPERTY(bool favorite READ favorite NOTIFY favoriteChanged)
    Q_PROPERTY(QString savedName READ savedName NOTIFY nameChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY nameChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY contactChanged)
    Q_PROPERTY(bool showShare READ showShare NOTIFY contactChanged)
    Q_PROPERTY(bool showCall READ showCall NOTIFY contactChanged)

public:
    enum class SheetKind { success, processing, failure };
    Q_ENUM(SheetKind)

    explicit ProfileInfoState(QObject* parent = nullptr);
    ~ProfileInfoState() override;

    // The contact as the header is made from it.
    void setContact(bool isGroup, const QString& display, const std::optional<QString>& nickname,
                    const QString& mainAlias, bool favorite, std::shared_ptr<ProfileHeaderCommands> commands);

    bool isGroup() const { return m_isGroup; }
    bool inactive() const { return m_inactive; }
    void setInactive(bool inactive);
    QString mainAlias() const { return m_mainAlias; }
    bool favorite() const { return m_favorite; }
    QString savedName() const { return m_savedName; }
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool editing() const { return m_editing; }
    bool canEdit() const { return !(m_isGroup && m_inactive); }
    bool showShare() const { return !m_isGroup; }
    bool showCall() const { return !m_inactive; }

    Q_INVOKABLE void startEdit();
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void saveEdit();
    Q_INVOKABLE void toggleFavorite();
    // A tap on the read-only name field (catalogue text) or the copy icon
    // (fixed text) copies the main alias; a tap while editing does nothing.
    Q_INVOKABLE void copyAliasFromField();
    Q_INVOKABLE void copyAliasFromIcon();

signals:
    void contactChanged();
    void favoriteChanged();
    void nameChanged();
    void editingChanged();
    // `text` is on the clipboard: the view shows the success sheet.
    void copyRequested(const QString& text, bool fromField);
    // A result sheet: kind and catalogue key.
    void sheet(mervanta::ProfileInfoState::SheetKind kind, const QString& key);

private:
    QCoro::Task<void> save(QString text);
    QCoro::Task<void> flipFavorite();
    void renameGroup(const QString& name, const QString& previous);
    void setEditing(bool editing);

    bool m_isGroup = false;
    bool m_inactive = false;
    QString m_mainAlias;
    bool m_favorite = false;
    QString m_savedName;
    QString m_text;
    bool m_editing = false;
    std::shared_ptr<ProfileHeaderCommands> m_commands;
    StreamSubscription m_rename;
};

} // namespace mervanta
