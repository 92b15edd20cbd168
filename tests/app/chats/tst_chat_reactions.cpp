// Reactions: the quick panel's buttons and choices, the strip's chips
// (order, counts, the own chip, withdrawn chips that leave after their
// exit, no animation for the first reactions), the chip colours, and the
// own reaction of a row.

#include "app/chats/chat/models/chat_row.h"
#include "app/chats/reactions/engine/reaction_chip_colors.h"
#include "app/chats/reactions/states/reaction_panel_state.h"
#include "app/chats/reactions/models/reaction_summary_model.h"
#include "tests/support/core_event_log.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;

namespace chat_reactions_test {

const QString thumbs = QStringLiteral("\U0001F44D");
const QString heart = QStringLiteral("\u2764\uFE0F");
const QString laugh = QStringLiteral("\U0001F602");
const QString party = QStringLiteral("\U0001F389");

QStringList chipTexts(const ReactionSummaryModel& model)
{
    QStringList texts;
    for (const auto& chip : model.chips())
        texts << QStringLiteral("%1 %2%3%4")
                     .arg(chip.emoji)
                     .arg(chip.count)
                     .arg(chip.mine ? QStringLiteral(" mine") : QString())
                     .arg(chip.removing ? QStringLiteral(" removing") : QString());
    return texts;
}

} // namespace chat_reactions_test

using namespace chat_reactions_test;

class ChatReactionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::CoreEventLog::start(); }

    // No reactions: six quick emoji and add, no info. Own 🎉: a seventh,
    // selected, whose choice removes it. Own 👍: no seventh; 😂 reacts.
    void panelButtons()
    {
        ReactionPanelState panel;
        QCOMPARE(panel.emojis(), ReactionPanelState::quickEmoji());
        QCOMPARE(panel.emojis().size(), 6);
        QVERIFY(!panel.property("showInfo").toBool());
        QCOMPARE(panel.buttonCount(), 7);

        panel.setMyReaction(party);
        panel.setHasReactions(true);
        QCOMPARE(panel.emojis().size(), 7);
        QCOMPARE(panel.emojis().last(), party);
        QVERIFY(panel.property("showInfo").toBool());
        QCOMPARE(panel.buttonCount(), 9);
        QCOMPARE(panel.reactionFor(party), QString()); // removes it

        panel.setMyReaction(thumbs);
        QCOMPARE(panel.emojis().size(), 6);
        QCOMPARE(panel.reactionFor(thumbs), QString());
        QCOMPARE(panel.reactionFor(laugh), laugh);
    }

    // Buttons enter one after the other: start i × 0.45 / (n − 1).
    void panelStages()
    {
        ReactionPanelState panel; // 7 buttons
        QCOMPARE(panel.stageStart(0), 0.0);
        QCOMPARE(panel.stageStart(6), 0.45);
        QCOMPARE(panel.stageStart(3), 0.225);
    }

    // The own reaction: the first by the user for the panel, the last for
    // the strip's own chip.
    void ownReactionOfARow()
    {
        const Uid own(QUuid::createUuid());
        const Uid other(QUuid::createUuid());
        ConversationItem item;
        item.id = QUuid::createUuid();
        item.payload.value = ConversationPayload::Text{QStringLiteral("hi")};
        item.reactions = {{other, thumbs}, {own, heart}, {own, party}};
        QCOMPARE(ReactionPanelState::myReaction(item, own), std::optional<QString>(heart));
        QCOMPARE(ReactionPanelState::myReaction(item, Uid(QUuid::createUuid())), std::nullopt);
        const ChatRow row = ChatRow::make(item, std::nullopt, std::nullopt, false, own, other, {});
        QCOMPARE(row.myReaction, heart);
        QCOMPARE(row.lastOwnReaction, party);
        QCOMPARE(row.reactions, (QStringList{thumbs, heart, party}));
    }

    // 👍 by two others and ❤️ mine: ❤️ first (selected), then 👍 2. The
    // first reactions show without animation, later ones animate.
    void summaryChips()
    {
        ReactionSummaryModel model;
        model.classBegin();
        model.setOwnReaction(heart);
        model.setReactions({thumbs, thumbs, heart});
        model.componentComplete();
        QCOMPARE(chipTexts(model), (QStringList{heart + " 1 mine", thumbs + " 2"}));
        for (const auto& chip : model.chips())
            QVERIFY(!chip.animateIn);

        model.setReactions({thumbs, thumbs, heart, laugh});
        QCOMPARE(model.chips().back().emoji, laugh);
        QVERIFY(model.chips().back().animateIn);
    }

    // A withdrawn chip stays, removing, until its exit has run; the strip
    // is empty only after the last one left. One that comes back keeps its
    // place.
    void withdrawnChips()
    {
        ReactionSummaryModel model;
        model.setReactions({thumbs, laugh});
        QSignalSpy counts(&model, &ReactionSummaryModel::countChanged);
        model.setReactions({laugh});
        QCOMPARE(chipTexts(model), (QStringList{thumbs + " 1 removing", laugh + " 1"}));
        QCOMPARE(model.rowCount(), 2);
        model.setReactions({thumbs, laugh}); // back during its exit
        QCOMPARE(chipTexts(model), (QStringList{thumbs + " 1", laugh + " 1"}));
        model.chipGone(thumbs); // the cancelled exit's end: it stays
        QCOMPARE(model.rowCount(), 2);

        model.setReactions({});
        QCOMPARE(model.rowCount(), 2);
        model.chipGone(thumbs);
        QCOMPARE(model.rowCount(), 1);
        model.chipGone(laugh);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(counts.count(), 2);
    }

    void chipColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("lightness");
        QTest::newRow("plus 0.42") << QColor::fromHslF(0.6f, 0.5f, 0.3f) << 0.42 << 0.72;
        QTest::newRow("clamped at 1") << QColor::fromHslF(0.6f, 0.5f, 0.8f) << 0.42 << 1.0;
    }
    void chipColours()
    {
        QFETCH(QColor, colour);
        QFETCH(double, amount);
        QFETCH(double, lightness);
        QVERIFY(qAbs(ReactionChipColors::lighten(colour, amount).toHsl().lightnessF() - lightness) < 0.01);
        // Text on a dark accent is white, on a light one the on-surface colour.
        QCOMPARE(ReactionChipColors::onAccent(QColor(20, 20, 80), QColor(Qt::black)), QColor(Qt::white));
        QCOMPARE(ReactionChipColors::onAccent(QColor(230, 230, 250), QColor(10, 10, 10)), QColor(10, 10, 10));
        // The dark theme's accent: the primary at alpha 90 over the base.
        const QColor accent = ReactionChipColors::accent(QColor(255, 0, 0), QColor(0, 0, 0), true);
        QCOMPARE(accent.red(), 90);
    }
};

MERVANTA_TEST_MAIN(ChatReactionsTest)
#include "tst_chat_reactions.moc"
