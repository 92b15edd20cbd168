#pragma once

// The plain copies that a drag out of the application carries, for the
// chat and the mail alike. They live in the private staging folder (mode
// 0700, removed when the application quits and at sign-out). Every copy is
// written under a temporary name beside its final one and renamed only once
// complete, so a copy cut short is never found under its name, and a name
// that is taken is never replaced.

#include "api/async/completer.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace mervanta {

class PrivateStagingFolder;

class DragOutFiles {
public:
    // Fills the file at `path` (it exists, empty, with mode 0600); throws
    // when it cannot.
    using Writer = std::function<QCoro::Task<void>(QString path)>;

    // `staging` by default the application's folder.
    explicit DragOutFiles(PrivateStagingFolder* staging = nullptr);
    ~DragOutFiles();
    DragOutFiles(const DragOutFiles&) = delete;
    DragOutFiles& operator=(const DragOutFiles&) = delete;

    // A copy named `name` (reduced to a safe last component) in a new
    // folder of its own: two copies of one name never meet. Gives the
    // file's path; throws when the folder or the writer fails.
    QCoro::Task<QString> writeNew(QString name, Writer write);

    // A copy kept for `key` (folder names made by the caller from ids, "/"
    // separated, no "." or ".." component) and reused by later calls with
    // the same key and name: the writer runs only when no complete copy is
    // there, and a second call while the first writes waits for it.
    QCoro::Task<QString> writeKept(QString key, QString name, Writer write);

    // How many times a writer ran (tests check reuse with it).
    int writes() const { return m_writes; }

    // The application's drag-out copies.
    static DragOutFiles& instance();

private:
    PrivateStagingFolder& staging() const;
    // The folder of the kept copies, made again after a sign-out removed it.
    QString keptRoot();
    // Writes `name` in `folder` under a temporary name, then renames it.
    QCoro::Task<QString> writeInto(QString folder, QString name, Writer write);

    PrivateStagingFolder* m_staging;
    QString m_keptRoot;
    // The kept copies being written, by path: later callers wait for them.
    QHash<QString, std::shared_ptr<Completer<QString>>> m_pending;
    int m_writes = 0;
};

} // namespace mervanta
