#include "app/contacts/engine/contact_qr_payload.h"
#include "tests/support/optional_text.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

using OptionalCard = std::optional<QrCodeData>;
// QTest keeps table cells as meta-type values, so the optional card needs to be known there to
// serve as a column.
Q_DECLARE_METATYPE(OptionalCard)

namespace {

OptionalCard card(QString uid, QString name, QString username = {}, QString email = {})
{
    // The braces fill the card by position, so the order uid, name, username, email has to match
    // QrCodeData. A part left out of the call goes in as an empty QString and stands for a key
    // without a value.
    return QrCodeData{std::move(uid), std::move(name), std::move(username), std::move(email)};
}

} // namespace

class ContactQrPayloadTest : public QObject {
    Q_OBJECT

private slots:
    void writes_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<OptionalText>("name");
        QTest::addColumn<OptionalText>("username");
        QTest::addColumn<OptionalText>("email");
        QTest::addColumn<QString>("payload");
        QTest::newRow("uid and name") << "X" << OptionalText("Ann") << OptionalText() << OptionalText()
                                      << "secure-contact://uid=X&name=Ann";
        QTest::newRow("uid alone") << "X" << OptionalText() << OptionalText() << OptionalText()
                                   << "secure-contact://uid=X";
        QTest::newRow("all, trimmed, in order")
            << " X " << OptionalText(" Ann Lee ") << OptionalText(" ann ") << OptionalText("a@x.org ")
            << "secure-contact://uid=X&name=Ann Lee&username=ann&email=a@x.org";
        // Three blanks are not an empty value, so the pair is written, and trimming then leaves
        // nothing after the equals sign. The next row has a truly empty name, and there the whole
        // pair is missing.
        QTest::newRow("blank name writes an empty pair") << "X" << OptionalText("   ") << OptionalText("ann")
                                                         << OptionalText() << "secure-contact://uid=X&name=&username=ann";
        QTest::newRow("empty values are left out") << "X" << OptionalText("") << OptionalText("") << OptionalText("b@x")
                                                   << "secure-contact://uid=X&email=b@x";
        QTest::newRow("no escaping") << "X" << OptionalText("a&username=evil") << OptionalText() << OptionalText()
                                     << "secure-contact://uid=X&name=a&username=evil";
    }
    void writes()
    {
        QFETCH(QString, uid);
        QFETCH(OptionalText, name);
        QFETCH(OptionalText, username);
        QFETCH(OptionalText, email);
        QFETCH(QString, payload);
        QCOMPARE(generateQrCodeData(uid, name, username, email), payload);
    }

    void reads_data()
    {
        QTest::addColumn<OptionalText>("text");
        QTest::addColumn<OptionalCard>("card");
        QTest::newRow("uid and name") << OptionalText("secure-contact://uid=X&name=Ann") << card("X", "Ann");
        // A uid needs company: a name, a username or an email beside it is enough, as later rows
        // with just one of them show.
        QTest::newRow("uid alone is not a card") << OptionalText("secure-contact://uid=X") << OptionalCard();
        QTest::newRow("blanks around key and value") << OptionalText("secure-contact://uid=X& name = Ann ")
                                                     << card("X", "Ann");
        // A piece is cut at its first equals sign only: name=a=b gives the key name and the value
        // a=b.
        QTest::newRow("value keeps later =") << OptionalText("secure-contact://uid=X&x=a=b&name=a=b")
                                             << card("X", "a=b");
        QTest::newRow("later username wins") << OptionalText("secure-contact://uid=X&username=a&username=b")
                                             << card("X", {}, "b");
        QTest::newRow("smuggled username after & in a name")
            << OptionalText("secure-contact://uid=X&name=a&username=evil") << card("X", "a", "evil");
        QTest::newRow("upper-case prefix") << OptionalText("SECURE-CONTACT://uid=X&name=Ann") << OptionalCard();
        QTest::newRow("leading blank") << OptionalText(" secure-contact://uid=X&name=Ann") << OptionalCard();
        QTest::newRow("other scheme") << OptionalText("https://uid=X&name=Ann") << OptionalCard();
        QTest::newRow("nothing") << OptionalText() << OptionalCard();
        QTest::newRow("empty") << OptionalText("") << OptionalCard();
        QTest::newRow("prefix alone") << OptionalText("secure-contact://") << OptionalCard();
        // This is the payload that the blank name row of the writing table produces; the name
        // comes back as absent, not as blanks.
        QTest::newRow("empty name pair skipped") << OptionalText("secure-contact://uid=X&name=&username=ann")
                                                 << card("X", {}, "ann");
        QTest::newRow("pieces without = or starting with = skipped")
            << OptionalText("secure-contact://uid=X&junk&=Bob&&email=e@x") << card("X", {}, {}, "e@x");
        QTest::newRow("unknown and upper-case keys ignored")
            << OptionalText("secure-contact://uid=X&phone=1&NAME=Bob&name=Ann") << card("X", "Ann");
        QTest::newRow("no uid") << OptionalText("secure-contact://name=Ann&username=ann&email=a@x") << OptionalCard();
        // The value is trimmed before it is tested, so a uid of one blank counts as missing.
        QTest::newRow("blank uid") << OptionalText("secure-contact://uid= &name=Ann") << OptionalCard();
        QTest::newRow("everything") << OptionalText("secure-contact://uid=X&name=Ann&username=ann&email=a@x")
                                    << card("X", "Ann", "ann", "a@x");
    }
    void reads()
    {
        QFETCH(OptionalText, text);
        // The local variable hides the helper card() from here to the end of the slot.
        QFETCH(OptionalCard, card);
        QCOMPARE(extractQrCodeData(text), card);
    }

    // What the card dialog writes, the scanner reads back.
    void round_trip()
    {
        const OptionalCard read =
            extractQrCodeData(generateQrCodeData("8f9c", QString("Ann Lee"), QString("ann"), QString("ann@x.org")));
        QCOMPARE(read, card("8f9c", "Ann Lee", "ann", "ann@x.org"));
    }
};

MERVANTA_TEST_GUILESS_MAIN(ContactQrPayloadTest)
#include "tst_contact_qr_payload.moc"
