// Whether shrinking a photograph for a mail stalls the user-interface
// thread: a 4000 x 3000 JPEG is shrunk in the background worker while a
// 1 ms timer ticks on the main thread; the longest gap between two ticks is
// the longest the interface could not draw. Prints, per run, the shrink's
// wall time and the longest gap, then the worst gap of all runs, beside the
// longest gap of the same ticker over the same time with nothing running
// (what the machine's load alone costs).
//   MAIL_SHRINK_RUNS   number of shrinks (default 5)

#include "app/mail/editor/engine/mail_inline_images.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

using namespace mervanta;

namespace {

// A photograph-like picture: gradients under noise, so that JPEG keeps it
// large.
QByteArray photograph(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(48));
            line[x] = qRgb((x * 255 / width + noise) & 0xff, (y * 255 / height + noise) & 0xff, (noise * 5) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return bytes;
}

struct Run {
    qint64 shrinkMs = 0;
    double longestGapMs = 0;
    QSize result;
};

QCoro::Task<void> shrink(MailImageRecord record, MailImageRecord* result, QEventLoop* loop)
{
    *result = co_await mailShrinkImage(std::move(record));
    loop->quit();
}

Run measure(const QByteArray& jpeg)
{
    Run run;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestGapMs = std::max(run.longestGapMs, double(now - last) / 1e6);
        last = now;
    });
    MailImageRecord result;
    clock.start();
    ticker.start();
    QCoro::Task<void> task = shrink(MailImageRecord{jpeg, QStringLiteral("jpg")}, &result, &loop);
    loop.exec();
    ticker.stop();
    run.shrinkMs = clock.elapsed();
    // The gap up to the end counts too.
    run.longestGapMs = std::max(run.longestGapMs, double(clock.nsecsElapsed() - last) / 1e6);
    run.result = QImage::fromData(result.bytes).size();
    return run;
}

// The longest gap of the ticker alone over `milliseconds`.
double idleGap(int milliseconds)
{
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - last) / 1e6);
        last = now;
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    clock.start();
    ticker.start();
    loop.exec();
    return longest;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = std::max(1, qEnvironmentVariableIntValue("MAIL_SHRINK_RUNS") > 0
                                     ? qEnvironmentVariableIntValue("MAIL_SHRINK_RUNS")
                                     : 5);
    const QByteArray jpeg = photograph(4000, 3000);
    std::printf("input: 4000 x 3000 JPEG, %lld bytes\n", static_cast<long long>(jpeg.size()));
    double worst = 0;
    double worstIdle = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = measure(jpeg);
        worst = std::max(worst, run.longestGapMs);
        const double idle = idleGap(int(run.shrinkMs));
        worstIdle = std::max(worstIdle, idle);
        std::printf("run %d: shrink %lld ms, result %d x %d, longest main-thread gap %.2f ms (idle: %.2f ms)\n",
                    i + 1, static_cast<long long>(run.shrinkMs), run.result.width(), run.result.height(),
                    run.longestGapMs, idle);
        if (run.result != QSize(2000, 1500)) {
            std::printf("unexpected result size\n");
            return 1;
        }
    }
    std::printf("worst main-thread gap over %d runs: %.2f ms (aim <= 16 ms); idle ticker alone: %.2f ms\n", runs,
                worst, worstIdle);
    return 0;
}
