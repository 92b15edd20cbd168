#pragma once

#include "app/settings/engine/export_path_rules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace mervanta {

class ExportFileSystem;

// The export folder dialog: every change of the text starts a check; a
// generation counter keeps a check that an edit overtook from setting the
// flags. Save creates the folder (with missing parents) and hands the path
// back; a failed creation shows the error text and keeps the dialog open.
class ExportFolderDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY flagsChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY flagsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY flagsChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY flagsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY flagsChanged)

public:
    using Check = std::function<QCoro::Task<bool>(QString path)>;

    explicit ExportFolderDialogState(QObject* parent = nullptr);
    ExportFolderDialogState(ExportPathRules rules, ExportFileSystem& files, QObject* parent = nullptr);

    // Tests put a check of their own in place.
    void setCheck(Check check) { m_check = std::move(check); }

    const QString& text() const { return m_text; }
    // Sets the text and starts a check.
    void setText(const QString& text);
    bool checking() const { return m_checking; }
    bool valid() const { return m_valid; }
    bool saving() const { return m_saving; }
    // The last check refused a text that is not blank, and none runs.
    bool showError() const;
    bool canSave() const { return m_valid && !m_checking && !m_saving; }

    // Checks the text again (the dialog opening).
    Q_INVOKABLE void check();
    // The folder picker's start: the trimmed text when it is valid and a
    // folder exists there; else empty.
    Q_INVOKABLE QString browseStart() const;
    // browseStart() as the folder picker's address (empty when it is).
    Q_INVOKABLE QUrl browseStartUrl() const { return m_rules.fileUrl(browseStart()); }
    // The path of the folder the picker answered with.
    Q_INVOKABLE QString pickedPath(const QUrl& folder) const { return m_rules.pathOfUrl(folder); }
    // Creates the folder; `saved` carries it on success.
    Q_INVOKABLE void save();

signals:
    void textChanged();
    void flagsChanged();
    void saved(const QString& path);

private:
    ExportPathRules m_rules;
    ExportFileSystem& m_files;
    Check m_check;
    QString m_text;
    int m_generation = 0;
    bool m_checking = false;
    bool m_valid = false;
    bool m_saving = false;
};

// Moving the files of the old export folder into the new one after the
// user agreed: progress and its text for the page's overlay, one failed
// count, the emptied old folders removed, and "export_files_moved" logged.
class ExportMoveState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int current READ current NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)

public:
    explicit ExportMoveState(QObject* parent = nullptr);
    ExportMoveState(ExportPathRules rules, ExportFileSystem& files, QObject* parent = nullptr);

    bool running() const { return m_running; }
    double progress() const { return m_progress; }
    int current() const { return m_current; }
    int total() const { return int(m_pending.size()); }
    int failed() const { return m_failed; }

    // Collects what a move would take; the number of files to offer (0:
    // nothing is offered).
    Q_INVOKABLE int prepare(const QString& oldFolder, const QString& newFolder);
    // Moves the prepared files; `finished` follows.
    Q_INVOKABLE void move();

signals:
    void runningChanged();
    void progressChanged();
    void finished();

private:
    static QCoro::Task<void> run(QPointer<ExportMoveState> self);

    ExportPathRules m_rules;
    ExportFileSystem& m_files;
    QString m_old;
    QString m_new;
    QStringList m_pending;
    bool m_running = false;
    double m_progress = 0;
    int m_current = 0;
    int m_failed = 0;
};

} // namespace mervanta
