// Objects that answer from a value they keep give it again on every call:
// a coroutine that co_returns a member must not hand the member itself over
// (QCoro 0.6 moves from an lvalue given to co_return).

#include "app/platform/fake_version_document_fetcher.h"
#include "app/services/uri_dropped_item.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace mervanta;
using namespace mervanta::test;

// One call of the object under test, its answer as text.
using Ask = std::function<QString()>;
Q_DECLARE_METATYPE(Ask)

class TestRepeatedAnswers : public QObject {
    Q_OBJECT

private slots:
    void theSecondCallGivesTheSameAnswer_data()
    {
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<QString>("answer");

        const auto dropped = std::make_shared<UriDroppedItem>(QStringLiteral("file:///home/ann/a.pdf"));
        QTest::newRow("dropped file address")
            << Ask([dropped] { return awaitTask(dropped->readFileAddress()).value_or(QStringLiteral("none")); })
            << "file:///home/ann/a.pdf";

        const auto fetcher = std::make_shared<FakeVersionDocumentFetcher>();
        fetcher->answer(200, "{\"version\":\"2.1.0\"}");
        QTest::newRow("version document") << Ask([fetcher] {
            const VersionDocumentFetcher::Response response =
                awaitTask(fetcher->fetch(QUrl(QStringLiteral("https://updates.example/version.json"))));
            return QString::number(response.status) + QLatin1Char(' ') + QString::fromUtf8(response.body);
        }) << "200 {\"version\":\"2.1.0\"}";
    }
    void theSecondCallGivesTheSameAnswer()
    {
        QFETCH(Ask, ask);
        QFETCH(QString, answer);
        QCOMPARE(ask(), answer);
        QCOMPARE(ask(), answer);
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestRepeatedAnswers)
#include "tst_repeated_answers.moc"
