// Moving exported files and checking an export folder path, on the disk,
// in the temporary folder (one file system). Prints:
//  - moving 1,000 files spread over nested folders from the old export
//    folder into a new one, with the emptied old folders removed, as the
//    move after the user agreed does it: p50 and the slowest over several
//    rounds;
//  - checking a path whose last 20 folders do not exist under a writable
//    folder (the walk up to the nearest existing folder and its probe
//    file): p50 and the slowest over 200 checks.
// EXPORT_BENCH_FILES and EXPORT_BENCH_ROUNDS set other sizes.

#include "app/settings/engine/export_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mervanta;

namespace {

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Files in a tree three folders deep, ten folders per level.
void makeFiles(const QString& root, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("%1/d%2/e%3/f%4").arg(root).arg(i % 10).arg((i / 10) % 10).arg(i % 7);
        QDir().mkpath(folder);
        QFile file(QStringLiteral("%1/file%2.bin").arg(folder).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.write(QByteArray(1024, char('a' + i % 26)));
    }
}

struct Figures {
    double p50 = 0;
    double slowest = 0;
};

Figures figuresOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

bool runCheck(const QString& path)
{
    QCoro::Task<bool> task = isValidExportPath(path, ExportPathRules::platform(), ExportFileSystem::disk());
    // The disk's checks never wait for the event loop: the task is done.
    bool answer = false;
    bool done = false;
    task.then([&](bool valid) {
        answer = valid;
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents();
    return answer;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int files = setting("EXPORT_BENCH_FILES", 1000);
    const int rounds = setting("EXPORT_BENCH_ROUNDS", 5);

    std::vector<double> moves;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir root;
        const QString oldFolder = root.filePath(QStringLiteral("old"));
        const QString newFolder = root.filePath(QStringLiteral("new"));
        makeFiles(oldFolder, files);
        ExportFilesMover mover(ExportPathRules::platform(), ExportFileSystem::disk());
        QElapsedTimer timer;
        timer.start();
        const QStringList found = mover.collectFiles(oldFolder, newFolder);
        int failed = 0;
        for (const QString& file : found) {
            try {
                mover.moveFile(file, mover.targetOf(file, oldFolder, newFolder));
            } catch (const std::exception&) {
                ++failed;
            }
        }
        mover.deleteEmptyFolders(oldFolder, newFolder);
        moves.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (found.size() != files || failed != 0 || QFileInfo::exists(oldFolder))
            qFatal("moved %lld of %d files, %d failed", qlonglong(found.size()), files, failed);
    }
    const Figures move = figuresOf(moves);
    std::printf("move %d files in nested folders: p50 %.1f ms, slowest %.1f ms (%d rounds)\n", files, move.p50,
                move.slowest, rounds);

    QTemporaryDir root;
    QString deep = root.path();
    for (int level = 0; level < 20; ++level)
        deep += QStringLiteral("/missing%1").arg(level);
    std::vector<double> checks;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!runCheck(deep))
            qFatal("the path with 20 missing folders was refused");
        checks.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const Figures check = figuresOf(checks);
    std::printf("check a path with 20 missing folders: p50 %.3f ms, slowest %.3f ms (200 checks)\n", check.p50,
                check.slowest);
    return 0;
}
