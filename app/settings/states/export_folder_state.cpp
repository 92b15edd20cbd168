/*
 * Checks and creates the folder that exports are written to, and moves exported files from an old
 * folder to a new one, for two QML objects. In the dialog state, setting the text starts an
 * asynchronous check, whose answer sets the flags that gate save() and browseStart(). The move
 * state takes two calls in order: prepare() fills the list of files, then move() starts a
 * coroutine that works through a copy of it. Both coroutines hold their object through a QPointer,
 * since it may be destroyed while they are suspended.
 */
#include "app/settings/states/export_folder_state.h"

#include "api/async/detached_task.h"
#include "app/settings/engine/export_folder.h"
#include "app/settings/states/settings_event_log.h"

#include <QElapsedTimer>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>

namespace mervanta {

ExportFolderDialogState::ExportFolderDialogState(QObject* parent)
    : ExportFolderDialogState(ExportPathRules::platform(), ExportFileSystem::disk(), parent)
{
}

ExportFolderDialogState::ExportFolderDialogState(ExportPathRules rules, ExportFileSystem& files, QObject* parent)
    : QObject(parent), m_rules(rules), m_files(files)
{
    // The lambda keeps its own copy of the rules but refers to the file system, which therefore
    // has to outlive this object and its checks.
    m_check = [rules, &files](QString path) { return isValidExportPath(std::move(path), rules, files); };
}

void ExportFolderDialogState::setText(const QString& text)
{
    if (text != m_text) {
        m_text = text;
        emit textChanged();
    }
    // Outside the comparison, so setting the same text again emits no textChanged but still runs a
    // new check.
    check();
}

bool ExportFolderDialogState::showError() const
{
    return !m_checking && !m_valid && !m_text.trimmed().isEmpty();
}

void ExportFolderDialogState::check()
{
    // With two quick edits the checks get 1 and 2. When check 1 answers, m_generation is 2, so its
    // result is dropped and m_checking stays true until check 2 answers.
    const int generation = ++m_generation;
    // m_valid still holds the answer for the previous text from here on, which is why canSave()
    // and showError() also look at m_checking.
    m_checking = true;
    emit flagsChanged();
    // The lambda captures nothing and takes its values as parameters: those are kept in the
    // coroutine frame, while captures would die with the temporary lambda at the first suspension.
    DetachedTask::start([](QPointer<ExportFolderDialogState> self, QCoro::Task<bool> checking,
                           int generation) -> QCoro::Task<void> {
        const bool valid = co_await checking;
        // A check that a later edit overtook is dropped.
        if (!self || self->m_generation != generation)
            co_return;
        self->m_valid = valid;
        self->m_checking = false;
        emit self->flagsChanged();
    }(QPointer<ExportFolderDialogState>(this), m_check(m_text.trimmed()), generation));
}

QString ExportFolderDialogState::browseStart() const
{
    const QString path = m_text.trimmed();
    if (!m_valid || path.isEmpty() || m_files.kind(path) != ExportFileSystem::Kind::folder)
        return {};
    return path;
}

void ExportFolderDialogState::save()
{
    if (!canSave())
        return;
    const QString path = m_text.trimmed();
    m_saving = true;
    emit flagsChanged();
    if (m_files.makePath(path)) {
        // Cleared before `saved` goes out, so a handler of that signal sees the saving as
        // finished.
        m_saving = false;
        emit flagsChanged();
        emit saved(path);
        return;
    }
    m_saving = false;
    // Clearing m_valid turns showError() on and canSave() off; a later check can set it again.
    m_valid = false;
    emit flagsChanged();
}

ExportMoveState::ExportMoveState(QObject* parent)
    : ExportMoveState(ExportPathRules::platform(), ExportFileSystem::disk(), parent)
{
}

ExportMoveState::ExportMoveState(ExportPathRules rules, ExportFileSystem& files, QObject* parent)
    : QObject(parent), m_rules(rules), m_files(files)
{
}

int ExportMoveState::prepare(const QString& oldFolder, const QString& newFolder)
{
    m_old = oldFolder;
    m_new = newFolder;
    m_pending.clear();
    ExportFilesMover mover(m_rules, m_files);
    if (mover.worthOffering(oldFolder, newFolder))
        m_pending = mover.collectFiles(oldFolder, newFolder);
    // The count shown is one-based, so it starts at 1 when there are files and is 0 when there are
    // none.
    m_current = m_pending.isEmpty() ? 0 : 1;
    m_progress = 0;
    m_failed = 0;
    emit progressChanged();
    return int(m_pending.size());
}

void ExportMoveState::move()
{
    if (m_running || m_pending.isEmpty())
        return;
    m_running = true;
    emit runningChanged();
    DetachedTask::start(run(QPointer<ExportMoveState>(this)));
}

QCoro::Task<void> ExportMoveState::run(QPointer<ExportMoveState> self)
{
    // Copied before the first suspension, so the loop can go on to the end if the object is
    // destroyed midway; then just the progress reports stop.
    const QString oldFolder = self->m_old;
    const QString newFolder = self->m_new;
    const QStringList files = self->m_pending;
    ExportFilesMover mover(self->m_rules, self->m_files);
    const int total = int(files.size());
    int failed = 0;
    QElapsedTimer slice;
    slice.start();
    for (int i = 0; i < total; ++i) {
        if (self && self->m_current != i + 1) {
            self->m_current = i + 1;
            emit self->progressChanged();
        }
        try {
            mover.moveFile(files[i], mover.targetOf(files[i], oldFolder, newFolder));
        } catch (const std::exception&) {
            // A failed file is counted and the loop goes on, so progress still reaches 1. With 4
            // files, progress after the second is 2 / 4 = 0.5, whether or not it failed.
            ++failed;
        }
        if (self) {
            self->m_failed = failed;
            self->m_progress = double(i + 1) / total;
            emit self->progressChanged();
        }
        // The window stays responsive: the loop yields about every frame.
        if (slice.elapsed() >= 16) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            slice.restart();
        }
    }
    mover.deleteEmptyFolders(oldFolder, newFolder);
    logSettingsEvent(QStringLiteral("export_files_moved"), LogCategory::settings, std::nullopt,
                     {{QStringLiteral("from"), oldFolder},
                      {QStringLiteral("to"), newFolder},
                      {QStringLiteral("total"), total},
                      {QStringLiteral("failed"), failed}});
    if (!self)
        co_return;
    // Cleared before `finished`, so its handlers already see running as false.
    self->m_running = false;
    emit self->runningChanged();
    emit self->finished();
}

} // namespace mervanta

#include "moc_export_folder_state.cpp"
