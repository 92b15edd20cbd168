// What a user of the mail editor waits for: one keystroke in a 200 kB body,
// as the editor's document delta alone and as the composer takes it (the
// document's change through the editor and the composer into the compose
// session of a draft, which composes it into the body it holds), and
// loading a 5 MB draft (most of it inline pictures) into the editor, laid
// out with its pictures decoded: the first load of the process, wall and
// CPU, beside the median of the later ones.
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/composer/states/mail_composer_state.h"
#include "app/mail/editor/engine/mail_decoded_images.h"
#include "app/mail/editor/engine/mail_embed_objects.h"
#include "app/mail/editor/engine/mail_inline_images.h"
#include "app/mail/editor/engine/mail_text_document_sync.h"
#include "app/mail/engine/mail_store.h"
#include "tests/support/fake_mail_access.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

#include <ctime>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace {

// CPU time of the process in ms.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Paragraphs of ordinary text with bold runs and list lines, about `bytes`
// characters.
MailDelta textBody(qsizetype bytes)
{
    MailDelta body;
    for (int i = 0; body.length() < bytes; ++i) {
        body.insert(QStringLiteral("Paragraph %1 with some ordinary text and ").arg(i));
        body.insert(QStringLiteral("bold words"), {{"bold", true}});
        body.insert(QStringLiteral(" that go on for a while before the line ends."));
        body.insert(QStringLiteral("\n"), i % 5 == 1 ? QJsonObject{{"list", "bullet"}} : QJsonObject());
    }
    return body;
}

QString pictureSource(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// About 5 MB of document text: a 100 kB body with pictures between its
// paragraphs.
MailDelta largeDraft()
{
    MailDelta draft = textBody(100000);
    qsizetype size = 100000;
    for (int seed = 1; size < 5000000; ++seed) {
        const QString source = pictureSource(seed);
        draft.insertEmbed({{"image", source}}, {{"width", "320"}});
        draft.insert(QStringLiteral("\n"));
        size += source.size();
    }
    return draft;
}

void keystrokeIn200kBody(benchmark::State& state)
{
    QTextDocument document;
    MailTextDocumentSync sync;
    sync.load(textBody(200000));
    sync.attach(&document);
    qsizetype changes = 0;
    QObject::connect(&sync, &MailTextDocumentSync::edited, [&](const MailDelta&, qsizetype) { ++changes; });
    const int middle = document.characterCount() / 2;
    for (auto _ : state) {
        QTextCursor cursor(&document);
        cursor.setPosition(middle);
        cursor.insertText(QStringLiteral("x"));
        state.PauseTiming();
        cursor.deletePreviousChar();
        state.ResumeTiming();
    }
    state.counters["deltas"] = double(changes);
}
BENCHMARK(keystrokeIn200kBody)->Unit(benchmark::kMicrosecond);

// The keystroke as the composer takes it: typed into the editor's document,
// reported by the editor, handed by the composer to the draft's compose
// session (no pop-out window; the autosave waits for a pause in typing).
void keystrokeIn200kDraft(benchmark::State& state)
{
    auto core = std::make_shared<FakeMailAccess::Core>();
    // The store asks for the user's own address as it starts; answered at
    // once, as a core does, so no start-up wait is still pending at exit.
    core->me = MailDirectoryMe{Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-000000000001"))),
                               QStringLiteral("me@example.org"), QStringLiteral("Me"), std::nullopt};
    MailStore store;
    store.setCoreAccessFactory([core] { return std::make_unique<FakeMailAccess>(core); });
    store.start();
    auto draft = std::make_shared<MailDraft>();
    draft->recipients = QStringList{QStringLiteral("bob@example.org")};
    draft->body = textBody(200000).toJson();
    auto* session = new MailComposeSession(draft, {}, store);
    {
        QTextDocument document;
        MailComposerState composer;
        composer.setSession(session);
        composer.editor()->attachDocument(&document);
        const int middle = document.characterCount() / 2;
        for (auto _ : state) {
            QTextCursor cursor(&document);
            cursor.setPosition(middle);
            cursor.insertText(QStringLiteral("x"));
            state.PauseTiming();
            cursor.deletePreviousChar();
            state.ResumeTiming();
        }
        // 1 when the session's body is the editor's document at the end.
        state.counters["same_body"] = session->body() == composer.editor()->bodyJson() ? 1 : 0;
        composer.editor()->attachDocument(nullptr);
    }
    session->discard();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}
BENCHMARK(keystrokeIn200kDraft)->Unit(benchmark::kMicrosecond);

void load5MbDraft(benchmark::State& state)
{
    // The process's first load, taken at the first iteration ever run.
    static double firstWallMs = -1;
    static double firstCpuMs = -1;
    const MailDelta draft = largeDraft();
    for (auto _ : state) {
        const bool first = firstWallMs < 0;
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = processCpuMs();
        MailDecodedImages::instance().clear();
        QTextDocument document;
        document.setTextWidth(800);
        MailEmbedObjects embeds;
        embeds.install(&document);
        MailTextDocumentSync sync;
        sync.load(draft);
        sync.attach(&document);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        if (first) {
            firstWallMs = double(wall.nsecsElapsed()) / 1e6;
            firstCpuMs = processCpuMs() - cpuBefore;
        }
    }
    state.counters["characters"] = double(mailDocumentJsonLength(draft));
    state.counters["first_wall_ms"] = firstWallMs;
    state.counters["first_cpu_ms"] = firstCpuMs;
}
BENCHMARK(load5MbDraft)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
