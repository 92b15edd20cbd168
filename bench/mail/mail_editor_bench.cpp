// What a user of the mail editor waits for: the delta of one keystroke in a
// 200 kB body (the edited line is read back and compared, never the whole
// document), and loading a 5 MB draft (most of it inline pictures) into the
// editor, laid out with its pictures decoded.
#include "app/mail/editor/engine/mail_decoded_images.h"
#include "app/mail/editor/engine/mail_embed_objects.h"
#include "app/mail/editor/engine/mail_inline_images.h"
#include "app/mail/editor/engine/mail_text_document_sync.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

using namespace mervanta;

namespace {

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

void load5MbDraft(benchmark::State& state)
{
    const MailDelta draft = largeDraft();
    for (auto _ : state) {
        MailDecodedImages::instance().clear();
        QTextDocument document;
        document.setTextWidth(800);
        MailEmbedObjects embeds;
        embeds.install(&document);
        MailTextDocumentSync sync;
        sync.load(draft);
        sync.attach(&document);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["characters"] = double(mailDocumentJsonLength(draft));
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
