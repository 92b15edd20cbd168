#pragma once

// The folder-name dialog's check: the typed name is taken when its trimmed,
// lower-cased form is among the taken names; it may be confirmed when its
// trimmed form is not empty, not taken and, for a rename, differs from the
// folder's present name. The result is the trimmed text.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class MailFolderNameDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Trimmed and lower-cased already (the workspace's taken names).
    Q_PROPERTY(QStringList takenNames READ takenNames WRITE setTakenNames NOTIFY changed)
    // The folder being renamed; empty for a new folder.
    Q_PROPERTY(QString currentName READ currentName WRITE setCurrentName NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool taken READ taken NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(QString result READ result NOTIFY changed)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    using QObject::QObject;

    QStringList takenNames() const { return m_taken; }
    void setTakenNames(const QStringList& names);
    QString currentName() const { return m_current; }
    void setCurrentName(const QString& name);
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool taken() const;
    bool valid() const;
    QString result() const { return m_text.trimmed(); }
    int maxLength() const { return 64; }

signals:
    void changed();

private:
    QStringList m_taken;
    QString m_current;
    QString m_text;
};

} // namespace mervanta
