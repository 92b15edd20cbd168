// Reading a stored mail body (opening a mail) and its parse alone, writing
// one (every draft save), reading a hostile body of the same size (deep
// nesting and thousands of unclosed styled bold elements), cleaning a large
// paste, and the diff a composer makes after a keystroke in a long document.
#include "app/mail/engine/mail_body_html.h"
#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_html_reader.h"
#include "app/mail/engine/mail_html_tree.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace mervanta;

namespace {

// About 1 MB of HTML as the writer renders it: paragraphs with formatted
// runs and links, lists and quoted lines.
QJsonArray largeDocument()
{
    QJsonArray ops;
    for (int i = 0; ops.size() < 40000; ++i) {
        ops.append(QJsonObject{{"insert", QStringLiteral("Paragraph %1 with some ordinary text and ").arg(i)}});
        ops.append(QJsonObject{{"insert", QStringLiteral("bold words")}, {"attributes", QJsonObject{{"bold", true}}}});
        ops.append(QJsonObject{{"insert", QStringLiteral(" and a link")},
                               {"attributes", QJsonObject{{"link", "https://example.org/page"}, {"size", "13.333333333333334"}}}});
        QJsonObject lineEnd{{"insert", "\n"}};
        if (i % 5 == 1)
            lineEnd.insert("attributes", QJsonObject{{"list", "bullet"}});
        else if (i % 7 == 2)
            lineEnd.insert("attributes", QJsonObject{{"blockquote", true}});
        ops.append(lineEnd);
    }
    return ops;
}

const QString& largeHtml()
{
    static const QString html = mailBodyHtml(largeDocument(), MailFormat::standard());
    return html;
}

const QString& hostileHtml()
{
    static const QString html = [] {
        QString text = QStringLiteral("<div>").repeated(100000);
        int i = 0;
        while (text.size() < 1000000)
            text += QStringLiteral("<b style=\"font-size:%1px\">w ").arg(i++ % 97);
        return text;
    }();
    return html;
}

void readBody(benchmark::State& state)
{
    const QString& html = largeHtml();
    for (auto _ : state)
        benchmark::DoNotOptimize(mailHtmlDocument(html));
    state.counters["bytes"] = double(html.toUtf8().size());
}
BENCHMARK(readBody)->Unit(benchmark::kMillisecond);

// A received body as the store keeps it, a delta document: made through
// the JSON form, and straight from the converter's operations.
void readBodyAsDeltaThroughJson(benchmark::State& state)
{
    const QString& html = largeHtml();
    for (auto _ : state)
        benchmark::DoNotOptimize(MailDelta::fromJson(mailHtmlDocument(html).operations));
    state.counters["bytes"] = double(html.toUtf8().size());
}
BENCHMARK(readBodyAsDeltaThroughJson)->Unit(benchmark::kMillisecond);

void readBodyAsDelta(benchmark::State& state)
{
    const QString& html = largeHtml();
    for (auto _ : state)
        benchmark::DoNotOptimize(mailHtmlDeltaDocument(html));
    state.counters["bytes"] = double(html.toUtf8().size());
}
BENCHMARK(readBodyAsDelta)->Unit(benchmark::kMillisecond);

// The share of readBody that parsing and copying the tree takes: what is
// left of readBody is the conversion into editor operations.
void parseBody(benchmark::State& state)
{
    const QString& html = largeHtml();
    for (auto _ : state)
        benchmark::DoNotOptimize(MailHtmlTree::parse(html));
    state.counters["bytes"] = double(html.toUtf8().size());
}
BENCHMARK(parseBody)->Unit(benchmark::kMillisecond);

void writeBody(benchmark::State& state)
{
    const QJsonArray document = largeDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(mailBodyHtml(document, MailFormat::standard()));
}
BENCHMARK(writeBody)->Unit(benchmark::kMillisecond);

void readHostileBody(benchmark::State& state)
{
    const QString& html = hostileHtml();
    for (auto _ : state)
        benchmark::DoNotOptimize(mailHtmlDocument(html));
    state.counters["bytes"] = double(html.toUtf8().size());
}
BENCHMARK(readHostileBody)->Unit(benchmark::kMillisecond);

void pasteHostile(benchmark::State& state)
{
    const QString& html = hostileHtml();
    for (auto _ : state)
        benchmark::DoNotOptimize(mailPastedBody(html));
}
BENCHMARK(pasteHostile)->Unit(benchmark::kMillisecond);

void diffAfterKeystroke(benchmark::State& state)
{
    const std::optional<MailDelta> before = MailDelta::fromJson(largeDocument());
    const MailDelta edit = MailDelta().retain(before->length() / 2).insert(QStringLiteral("x"));
    const MailDelta after = before->compose(edit);
    for (auto _ : state)
        benchmark::DoNotOptimize(before->diff(after));
}
BENCHMARK(diffAfterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
