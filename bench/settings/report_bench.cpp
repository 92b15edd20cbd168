// The problem report's files, on the disk, in the temporary folder. Prints:
//  - building "report.zip" around a 20 MiB extract (bytes that do not
//    compress, as an xz file's): p50 and the slowest over several rounds;
//  - the share path end to end over the real local core library with a
//    50 MiB core log: the extraction into xz, the report text, the archive
//    and the copy into the export folder the questions gave (answered at
//    once), each timed, with the extract's size; over a few rounds.
// REPORT_BENCH_EXTRACT_MIB, REPORT_BENCH_LOG_MIB, REPORT_BENCH_ROUNDS and
// REPORT_BENCH_SHARE_ROUNDS set other sizes.

#include "api/app/app.h"
#include "api/startup/messaging_app_init.h"
#include "app/settings/engine/problem_report.h"
#include "app/settings/states/report_state.h"
#include "tests/support/await_task.h"
#include "tests/support/test_configuration.h"

#include "app/l10n/app_locale.h"
#include "app_localizations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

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

struct Figures {
    double p50 = 0;
    double slowest = 0;
};

Figures figuresOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Bytes that do not compress, as those of an xz file.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(11);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / qsizetype(sizeof(quint32)));
    return bytes;
}

// A core log of `mib` MiB in the core library's line format: a time, a
// level, a target and an event line naming conversations and sizes, as a
// long session writes them.
void writeCoreLog(const QString& path, int mib)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    static const char* const events[] = {"screen_push|/conversations/%1|{\"from\":\"/conversations\",\"ms\":%2}",
                                         "message_sent|chat|{\"conversation\":\"%1\",\"bytes\":%2}",
                                         "attachment_progress|store|{\"id\":\"%1\",\"done\":%2}",
                                         "sync: fetched %2 items for %1",
                                         "stream_item|Conversation.messages|{\"uid\":\"%1\",\"count\":%2}"};
    static const char* const levels[] = {"INFO", "DEBUG", "WARN"};
    QRandomGenerator random(5);
    QList<QString> uids;
    for (int i = 0; i < 200; ++i)
        uids << QUuid::createUuidV5(QUuid(), QString::number(i)).toString(QUuid::WithoutBraces);
    const qint64 size = qint64(mib) * 1024 * 1024;
    qint64 written = 0;
    qint64 ms = 1765800000000;
    QByteArray block;
    while (written < size) {
        block.clear();
        for (int line = 0; line < 1000; ++line) {
            ms += random.bounded(400);
            const QString text =
                QString::fromLatin1(events[random.bounded(5)])
                    .arg(uids[random.bounded(200)], QString::number(random.bounded(100000)));
            block += QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1() + ' '
                     + levels[random.bounded(3)] + " mervanta::core: " + text.toUtf8() + '\n';
        }
        written += file.write(block.left(qsizetype(std::min<qint64>(block.size(), size - written))));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The core library keeps its profile (and its log) in a folder of the
    // run's own.
    QTemporaryDir profile;
    if (qEnvironmentVariableIsEmpty("MERVANTA_PROFILE_DIR"))
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(profile.filePath(QStringLiteral("profile"))));
    QTemporaryDir service;
    if (qEnvironmentVariableIsEmpty("MERVANTA_SERVICE_DIR"))
        qputenv("MERVANTA_SERVICE_DIR", QFile::encodeName(service.path()));
    QCoreApplication app(argc, argv);
    const int extractMib = setting("REPORT_BENCH_EXTRACT_MIB", 20);
    const int logMib = setting("REPORT_BENCH_LOG_MIB", 50);
    const int rounds = setting("REPORT_BENCH_ROUNDS", 10);
    const int shareRounds = setting("REPORT_BENCH_SHARE_ROUNDS", 3);

    // The archive around an extract that does not compress.
    {
        QTemporaryDir folder;
        const QString text = folder.filePath(QStringLiteral("report.txt"));
        const QString extract = folder.filePath(QStringLiteral("activity.log.xz"));
        writeFile(text, QByteArray("User [a]\n\nProblem category: Other\nDescription: \n\nSystem info:"));
        writeFile(extract, noise(qsizetype(extractMib) * 1024 * 1024));
        std::vector<double> samples;
        for (int round = 0; round < rounds; ++round) {
            const QString archive = folder.filePath(QStringLiteral("report.zip"));
            QElapsedTimer timer;
            timer.start();
            ProblemReport::writeArchive(archive, text, extract);
            samples.push_back(msSince(timer));
            if (QFileInfo(archive).size() < QFileInfo(extract).size())
                qFatal("the archive is smaller than the extract it stores");
            QFile::remove(archive);
        }
        const Figures archive = figuresOf(samples);
        std::printf("report.zip around a %d MiB extract: p50 %.1f ms, slowest %.1f ms (%d rounds)\n", extractMib,
                    archive.p50, archive.slowest, rounds);
    }

    // The share path end to end over the real core library.
    mervanta::test::awaitTask(messagingAppInit(&mervanta::test::testAppCfg, &mervanta::test::testInitProviders),
                              60000);
    const QString log = qEnvironmentVariable("MERVANTA_PROFILE_DIR") + QStringLiteral("/logs/core.log");
    writeCoreLog(log, logMib);
    const qint64 logSize = QFileInfo(log).size();

    std::vector<double> extractions, archives, copies, totals;
    qint64 extractSize = 0;
    for (int round = 0; round < shareRounds; ++round) {
        QTemporaryDir staging;
        QTemporaryDir exports;
        QElapsedTimer phase;
        QElapsedTimer total;
        ReportState::Services services;
        services.stagingRoot = staging.path();
        services.localizations = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
        services.extractLogs = [&](const QString& path) {
            phase.start();
            return App::extractLogs(path);
        };
        services.facts = [&]() -> QCoro::Task<ProblemReportFacts> {
            // The extraction has ended: the archive is built next.
            extractions.push_back(msSince(phase));
            phase.start();
            ProblemReportFacts facts;
            facts.aliases = {QStringLiteral("bench")};
            facts.device = QStringLiteral("bench");
            facts.os = QStringLiteral("Debian GNU/Linux 12");
            facts.appVersion = QStringLiteral("bench");
            facts.coreVersion = QStringLiteral("bench");
            co_return facts;
        };
        QString copied;
        const auto askDestination = [&]() -> QCoro::Task<std::optional<ExportDestination>> {
            archives.push_back(msSince(phase));
            phase.start();
            co_return ExportDestination{exports.path(), ExportFileMode::ownerOnly};
        };
        const auto reveal = [&](QStringList paths) -> QCoro::Task<void> {
            copies.push_back(msSince(phase));
            copied = paths.value(0);
            co_return;
        };
        services.hand = ReportState::exportAndReveal(askDestination, reveal);
        QStringList failures;
        services.showFailure = [&](const QString& text) { failures << text; };
        ReportState page(services);
        total.start();
        mervanta::test::awaitTask(page.runSubmission(ReportState::Share), 600000);
        totals.push_back(msSince(total));
        if (!failures.isEmpty() || copied.isEmpty())
            qFatal("the share path failed: %s", qPrintable(failures.join(QLatin1Char('\n'))));
        extractSize = QFileInfo(copied).size();
    }
    const Figures extraction = figuresOf(extractions);
    const Figures archive = figuresOf(archives);
    const Figures copy = figuresOf(copies);
    const Figures whole = figuresOf(totals);
    std::printf("share path with a %.1f MiB core log (report.zip %.2f MiB), p50 / slowest over %d rounds:\n"
                "  extraction %.0f / %.0f ms, text and archive %.1f / %.1f ms, copy into the export folder "
                "%.1f / %.1f ms, whole path %.0f / %.0f ms\n",
                double(logSize) / 1048576.0, double(extractSize) / 1048576.0, shareRounds, extraction.p50,
                extraction.slowest, archive.p50, archive.slowest, copy.p50, copy.slowest, whole.p50, whole.slowest);
    return 0;
}
