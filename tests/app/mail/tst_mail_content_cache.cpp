#include "app/mail/engine/mail_content_cache.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

namespace mail_content_cache_test {

QUuid mail(int n)
{
    return QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Contents whose body is `characters` long, with an attachment or not.
MailContent contentOf(int characters, bool attachment = false)
{
    MailContent content;
    content.body.insert(QString(characters, QLatin1Char('a')) + QLatin1Char('\n'));
    if (attachment)
        content.attachments.append(MailAttachment{QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), {}, 1, 10});
    return content;
}

class MailContentCacheTest : public QObject {
    Q_OBJECT

    static QList<int> held(const MailContentCache& cache, int upTo)
    {
        QList<int> found;
        for (int n = 1; n <= upTo; ++n) {
            if (cache.peek(mail(n)))
                found.append(n);
        }
        return found;
    }

private slots:
    // Six bodies of the same size under a limit of three and a half, the
    // last one used always kept; `used` are read again before each of the
    // last three comes in: which remain.
    void leastRecentlyUsedGoFirst_data()
    {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("insertion order") << QList<int>{} << QList<int>{} << QList<int>{4, 5, 6};
        QTest::newRow("an early one used again") << QList<int>{1} << QList<int>{} << QList<int>{1, 5, 6};
        QTest::newRow("the reading pane's are kept") << QList<int>{} << QList<int>{1, 2} << QList<int>{1, 2, 6};
        QTest::newRow("kept and used") << QList<int>{3} << QList<int>{1} << QList<int>{1, 3, 6};
    }

    void leastRecentlyUsedGoFirst()
    {
        QFETCH(QList<int>, used);
        QFETCH(QList<int>, kept);
        QFETCH(QList<int>, expected);
        const qsizetype one = MailContentCache::sizeOf(contentOf(500));
        MailContentCache cache(one * 7 / 2, 1);
        QSet<QUuid> keep;
        for (int n : kept)
            keep.insert(mail(n));
        cache.keep(keep);
        for (int n = 1; n <= 3; ++n)
            cache.insert(mail(n), contentOf(500));
        for (int n = 4; n <= 6; ++n) {
            for (int again : used)
                QVERIFY(cache.use(mail(again)));
            cache.insert(mail(n), contentOf(500));
        }
        QCOMPARE(held(cache, 6), expected);
        QCOMPARE(cache.bytes(), one * expected.size());
        QVERIFY(cache.bytes() <= one * 7 / 2 || kept.size() > 2);
    }

    // A body over the limit stays while it is among the last used (a screen
    // of rows must not push its own previews out) or kept, and goes once it
    // is neither.
    void aHugeBodyGoesOnceNotShown()
    {
        const qsizetype small = MailContentCache::sizeOf(contentOf(10));
        MailContentCache cache(small * 10, 2);
        cache.keep({mail(1)});
        cache.insert(mail(1), contentOf(100000));
        cache.insert(mail(2), contentOf(100000));
        QVERIFY(cache.peek(mail(1)) && cache.peek(mail(2)));
        cache.insert(mail(3), contentOf(10));
        // 2 is among the last two used; 1 is kept.
        QVERIFY(cache.peek(mail(1)) && cache.peek(mail(2)));
        cache.insert(mail(4), contentOf(10));
        QVERIFY(!cache.peek(mail(2)));
        QVERIFY(cache.peek(mail(1)));
        // The reading pane moved on: 1 goes too.
        cache.keep({mail(4)});
        QVERIFY(!cache.peek(mail(1)));
        QCOMPARE(held(cache, 4), (QList<int>{3, 4}));
        QCOMPARE(cache.bytes(), small * 2);
    }

    // What a dropped mail's attachments were is remembered until the mail
    // is read again, removed or the cache cleared.
    void droppedMailsRememberTheirAttachments()
    {
        const qsizetype one = MailContentCache::sizeOf(contentOf(500, true));
        MailContentCache cache(one, 0);
        QCOMPARE(cache.droppedWithAttachments(mail(1)), std::nullopt);
        cache.insert(mail(1), contentOf(500, true));
        cache.insert(mail(2), contentOf(500));
        cache.insert(mail(3), contentOf(500, true));
        QCOMPARE(held(cache, 3), QList<int>{3});
        QCOMPARE(cache.droppedWithAttachments(mail(1)), std::optional<bool>(true));
        QCOMPARE(cache.droppedWithAttachments(mail(2)), std::optional<bool>(false));
        QCOMPARE(cache.droppedWithAttachments(mail(3)), std::nullopt);
        cache.insert(mail(1), contentOf(500));
        QCOMPARE(cache.droppedWithAttachments(mail(1)), std::nullopt);
        cache.remove(mail(3));
        QCOMPARE(cache.droppedWithAttachments(mail(3)), std::nullopt);
        QCOMPARE(cache.droppedWithAttachments(mail(2)), std::optional<bool>(false));
        cache.clear();
        QCOMPARE(cache.droppedWithAttachments(mail(2)), std::nullopt);
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.bytes(), 0);
    }

    // Replacing or removing a mail's contents keeps the byte count exact.
    void replacingCountsOnce()
    {
        MailContentCache cache;
        cache.insert(mail(1), contentOf(100));
        cache.insert(mail(1), contentOf(300));
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.bytes(), MailContentCache::sizeOf(contentOf(300)));
        cache.remove(mail(1));
        cache.remove(mail(1));
        QCOMPARE(cache.bytes(), 0);
        // An embed's data counts.
        MailContent picture;
        picture.body.insertEmbed(QJsonObject{{QStringLiteral("image"), QString(4096, QLatin1Char('A'))}});
        QVERIFY(MailContentCache::sizeOf(picture) > 8192);
    }
};

} // namespace mail_content_cache_test

using mail_content_cache_test::MailContentCacheTest;
MERVANTA_TEST_MAIN(MailContentCacheTest)
#include "tst_mail_content_cache.moc"
