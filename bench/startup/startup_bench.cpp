// Starts the program (Mervanta beside this executable) again and again and
// reads the start-up phases it writes to its event log ("startup_phase"
// lines with the wall-clock time each phase was reached) once its first
// frame is shown. Prints the median of each step, so that a regression shows
// in the phase that caused it:
//  - exec -> main: loading and linking the libraries, static initialisation;
//  - main -> start_picture: the application object and the start picture's
//    own window drawn (the first pixels a user sees);
//  - start_picture -> core_ready: the main window's engine, the core library
//    loaded and its handshake done;
//  - core_ready -> root_view: the services and the root view created;
//  - root_view -> first_frame: the first frame rendered and shown;
// and exec -> first_frame in all. First with a fresh profile each run, then
// with one profile kept across runs (after one start that fills it).
// STARTUP_BENCH_RUNS sets the runs of each kind (7). The program runs on the
// platform of this process's environment (offscreen without a display).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const char* const startupPhases[] = {"main", "start_picture", "core_ready", "root_view", "first_frame"};

qint64 epochUsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int startupRunsFromEnvironment()
{
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("STARTUP_BENCH_RUNS", &ok);
    return ok && runs > 0 ? runs : 7;
}

// The phases of the last start logged in `log`, by name, in microseconds
// since the epoch.
QMap<QString, qint64> lastStartPhases(const QString& log)
{
    QFile file(log);
    QMap<QString, qint64> phases;
    if (!file.open(QIODevice::ReadOnly))
        return phases;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const qsizetype at = line.indexOf("startup_phase|");
        if (at < 0)
            continue;
        const qsizetype details = line.indexOf('|', at + 14);
        const QJsonObject object = QJsonDocument::fromJson(line.mid(details + 1)).object();
        const QString phase = object.value(QStringLiteral("phase")).toString();
        if (phase == QLatin1String("main"))
            phases.clear();
        phases.insert(phase, qint64(object.value(QStringLiteral("epoch_us")).toDouble()));
    }
    return phases;
}

// One start with the profile and caches under `home`: the phases, with
// "exec" the time just before the program was started; nothing when it
// showed no first frame within 60 s.
std::optional<QMap<QString, qint64>> startOnce(const QString& program, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString profile = home + QStringLiteral("/profile");
    env.insert(QStringLiteral("MERVANTA_PROFILE_DIR"), profile);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")) &&
        !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString log = profile + QStringLiteral("/logs/core.log");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const qint64 exec = epochUsNow();
    process.start(program, {});
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "startup_bench: cannot start %s\n", qPrintable(program));
        return std::nullopt;
    }
    std::optional<QMap<QString, qint64>> result;
    for (int waited = 0; waited < 60000 && process.state() == QProcess::Running; waited += 20) {
        QThread::msleep(20);
        QMap<QString, qint64> phases = lastStartPhases(log);
        if (phases.contains(QStringLiteral("first_frame")) && phases.value(QStringLiteral("main")) >= exec) {
            phases.insert(QStringLiteral("exec"), exec);
            result = phases;
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    return result;
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Prints the median of each step over `starts`.
void printSteps(const char* kind, const std::vector<QMap<QString, qint64>>& starts)
{
    std::printf("%s profile, %zu starts (median ms):\n", kind, starts.size());
    QString from = QStringLiteral("exec");
    for (const char* phase : startupPhases) {
        const QString to = QString::fromLatin1(phase);
        // A phase some start did not reach (no start picture on a display
        // that never showed it) is left out of the steps.
        if (std::any_of(starts.begin(), starts.end(), [&to](const auto& start) { return !start.contains(to); }))
            continue;
        std::vector<double> steps;
        for (const auto& start : starts)
            steps.push_back(double(start.value(to) - start.value(from)) / 1000.0);
        std::printf("  %-12s -> %-12s %8.1f\n", qPrintable(from), qPrintable(to), medianOf(steps));
        from = to;
    }
    std::vector<double> totals;
    for (const auto& start : starts)
        totals.push_back(double(start.value(QStringLiteral("first_frame")) - start.value(QStringLiteral("exec"))) /
                         1000.0);
    std::printf("  %-12s -> %-12s %8.1f\n", "exec", "first_frame", medianOf(totals));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Mervanta");
    const int runs = startupRunsFromEnvironment();

    std::vector<QMap<QString, qint64>> fresh;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        if (auto phases = startOnce(program, home.path()))
            fresh.push_back(*phases);
    }
    QTemporaryDir keptHome;
    // The first start fills the kept profile and caches; it is not counted.
    startOnce(program, keptHome.path());
    std::vector<QMap<QString, qint64>> kept;
    for (int run = 0; run < runs; ++run) {
        if (auto phases = startOnce(program, keptHome.path()))
            kept.push_back(*phases);
    }
    if (fresh.size() != std::size_t(runs) || kept.size() != std::size_t(runs)) {
        std::fprintf(stderr, "startup_bench: %zu of %d fresh and %zu of %d kept starts showed a first frame\n",
                     fresh.size(), runs, kept.size(), runs);
        return 1;
    }
    printSteps("fresh", fresh);
    printSteps("kept", kept);
    return 0;
}
