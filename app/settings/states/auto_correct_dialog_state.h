#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The add and edit dialog of the auto-correct page: the word to replace and
// its replacement, whether the word is acceptable (one word of ASCII
// letters and digits), and whether the pair may be confirmed.
class AutoCorrectDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString original READ original WRITE setOriginal NOTIFY changed)
    Q_PROPERTY(QString replacement READ replacement WRITE setReplacement NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    // The word is not empty and not one word of letters and digits.
    Q_PROPERTY(bool originalRejected READ originalRejected NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)

public:
    explicit AutoCorrectDialogState(QObject* parent = nullptr);

    // One word of ASCII letters and digits.
    static bool isReplaceableWord(const QString& word);

    QString original() const { return m_original; }
    void setOriginal(const QString& text);
    QString replacement() const { return m_replacement; }
    void setReplacement(const QString& text);
    bool editing() const { return m_editing; }
    bool originalRejected() const;
    // Both fields acceptable, not the same text, and for an edit not the
    // entry as it was.
    bool valid() const;

    // Empties both fields for a new entry.
    Q_INVOKABLE void reset();
    // Starts editing the entry: both fields take its key and replacement.
    Q_INVOKABLE void edit(const QString& key, const QString& replacement);
    // The dialog's result: {"original", "replacement"}, both trimmed, or
    // null while the dialog is not valid.
    Q_INVOKABLE QVariant result() const;

signals:
    void changed();

private:
    QString m_original;
    QString m_replacement;
    bool m_editing = false;
    QString m_initialKey;
    QString m_initialReplacement;
};

} // namespace mervanta
