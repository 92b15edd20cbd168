// The chat list's rows put in reading order for the keyboard: Tab follows
// the order of an item's children, and the list (which grows upward) makes
// its rows newest first, and rows it makes while scrolling last.

#include "app/chats/chat/engine/chat_row_order.h"
#include "tests/support/test_registry.h"

#include <QQuickItem>
#include <QTest>

using namespace mervanta;

Q_DECLARE_METATYPE(QList<int>)

class ChatRowOrderTest : public QObject {
    Q_OBJECT

    // Children of `parent` made in this order: a row of each index (-1: an
    // item of another kind, such as the list's header).
    static void makeChildren(QQuickItem& parent, const QList<int>& made)
    {
        for (int index : made) {
            auto* child = new QQuickItem(&parent);
            child->setParentItem(&parent);
            child->setObjectName(index < 0 ? QStringLiteral("other") : QStringLiteral("chatRow"));
            child->setProperty("index", index);
        }
    }
    static QList<int> order(const QQuickItem& parent)
    {
        QList<int> indexes;
        for (const QQuickItem* child : parent.childItems())
            indexes << (child->objectName() == QLatin1String("other") ? -1 : child->property("index").toInt());
        return indexes;
    }

private slots:
    void rowsReadFromTheOldest_data()
    {
        QTest::addColumn<QList<int>>("made");
        QTest::addColumn<QList<int>>("ordered");
        QTest::newRow("newest first") << QList<int>{0, 1, 2, 3} << QList<int>{3, 2, 1, 0};
        QTest::newRow("older rows made while scrolling") << QList<int>{4, 3, 2, 5, 6} << QList<int>{6, 5, 4, 3, 2};
        QTest::newRow("a new message at the end") << QList<int>{3, 2, 1, 0} << QList<int>{3, 2, 1, 0};
        QTest::newRow("a header stays first") << QList<int>{-1, 0, 2, 1} << QList<int>{-1, 2, 1, 0};
        QTest::newRow("no rows") << QList<int>{} << QList<int>{};
    }
    void rowsReadFromTheOldest()
    {
        QFETCH(QList<int>, made);
        QFETCH(QList<int>, ordered);
        QQuickItem list;
        makeChildren(list, made);
        keepRowsInReadingOrder(&list);
        QCOMPARE(order(list), ordered);
    }
};

MERVANTA_TEST_MAIN(ChatRowOrderTest)
#include "tst_chat_row_order.moc"
