// Adding contacts: the add-contact screen over the contact service with a
// core in memory, the QR scanner's capture rules, and the confirmation of
// a scanned card, which adds only when the card's alias names the card's
// own uid.

#include "app/contacts/engine/contact_qr_payload.h"
#include "app/contacts/states/add_contact_qr_confirmation_state.h"
#include "app/contacts/states/add_contact_qr_state.h"
#include "app/contacts/states/add_contact_state.h"
#include "app/services/contact_service.h"
#include "app_localizations_en.h"
#include "tests/support/core_event_log.h"
#include "tests/support/fake_service_core.h"
#include "tests/support/test_registry.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <qrencode.h>

using namespace mervanta;
using mervanta::test::CoreEventLog;
using mervanta::test::FakeServiceCore;

namespace {

// The tables below take most of their expected messages from here, so the comparisons hold only
// while the screens under test answer in English.
const AppLocalizationsEn english;

// `n` is the fake core's user number: the alias "bea" is given found(5), which is why adding it is
// logged as "addContact u5 bea".
ResolveResult found(int n)
{
    return {ResolveResult::Found{FakeServiceCore::uidOf(n)}};
}

QString profileOf(int n)
{
    return "/conversations/" + FakeServiceCore::uidOf(n).toString() + "/profile";
}

// A QR code of `text`, 8 pixels a module, with a quiet zone.
QImage qrImage(const QString& text)
{
    // Version 0 lets the library choose the smallest symbol that holds the text. The UTF-8 buffer
    // is a temporary that lives until the end of this statement, long enough for the encoder to
    // read it.
    QRcode* code = QRcode_encodeString8bit(text.toUtf8().constData(), 0, QR_ECLEVEL_M);
    const int modules = code->width;
    // The extra 8 modules are 4 on each side, the margin a QR reader expects. A code of 21 modules
    // gives (21 + 8) * 8 = 232 pixels a side.
    QImage image((modules + 8) * 8, (modules + 8) * 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Only the lowest bit of a module's byte tells black from white; the other bits
            // describe the module's role and must be masked off.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + 4) * 8, (y + 4) * 8, 8, 8, Qt::black);
        }
    }
    // The library allocated the code together with its data, so it is released only after the last
    // module has been read.
    QRcode_free(code);
    return image;
}

} // namespace

// The screens reach the service through a function each test sets on them, so the real
// ContactService runs over the fake core. The scanner and row tests need no core at all.
class AddContactTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }

    // Qt Test calls this before every test function and every data row, so a contact added by one
    // row is not there for the next.
    void init()
    {
        m_core = std::make_shared<FakeServiceCore>();
        // User 2 ("known") is already a contact and user 5 ("bea") is not, which separates the two
        // successful outcomes. "nobody" has no resolution at all.
        m_core->contactNumbers = {1, 2};
        m_core->resolutions.insert("me", {found(0)});
        m_core->resolutions.insert("known", {found(2)});
        m_core->resolutions.insert("bea", {found(5)});
        // The mark is renewed for each row because rows after "new contact" expect no
        // contact_added event, and the earlier one must not count for them.
        CoreEventLog::mark();
    }

    // The screen's outcomes, in the order the service checks them.
    void outcomes_data()
    {
        // An empty `failure` or `route` means that the signal is not emitted. `coreCalls` is the
        // whole log in order, so an extra call fails the row too.
        QTest::addColumn<QString>("alias");
        QTest::addColumn<OnlineState>("online");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("coreCalls");
        QTest::newRow("blank") << "   " << OnlineState::online << QString() << QString() << QStringList{};
        QTest::newRow("own alias") << "me" << OnlineState::online << english.youCannotAddYourself() << QString()
                                   << QStringList{"resolve me"};
        // The spaces around the alias show that it is trimmed before it is resolved: the log reads
        // "resolve known".
        QTest::newRow("existing contact: no second addContact, profile opens")
            << " known " << OnlineState::online << QString() << profileOf(2)
            << QStringList{"resolve known", "contacts"};
        QTest::newRow("new contact") << "bea" << OnlineState::online << QString() << profileOf(5)
                                     << QStringList{"resolve bea", "contacts", "addContact u5 bea"};
        QTest::newRow("offline and unknown")
            << "nobody" << OnlineState::offlineMode
            << "Unable to add contact, please check your network connection and try again" << QString()
            << QStringList{"resolve nobody"};
        QTest::newRow("online and unknown") << "nobody" << OnlineState::online << english.contactNotFound()
                                            << QString() << QStringList{"resolve nobody"};
    }
    void outcomes()
    {
        QFETCH(QString, alias);
        QFETCH(OnlineState, online);
        QFETCH(QString, failure);
        QFETCH(QString, route);
        QFETCH(QStringList, coreCalls);
        m_core->online = online;
        AddContactState screen;
        // The function holds the same core as the test, so the service's calls land in the log
        // compared below.
        screen.setResolver([core = m_core](QString text, const AppLocalizations& texts, QString name) {
            return ContactService(core).resolveAndAddContact(std::move(text), texts, std::move(name));
        });
        QSignalSpy failures(&screen, &AddContactState::failure);
        QSignalSpy routes(&screen, &AddContactState::replaceRoute);
        screen.setText(alias);
        screen.submit();
        if (alias.trimmed().isEmpty()) {
            QCOMPARE(screen.fieldError(), english.fieldEmptyError());
            QVERIFY(!screen.busy());
        } else {
            // This has to come before the wait: submit() only starts the work, and the event loop
            // run by the wait lets it finish. The signals and the log are complete only after
            // that.
            QVERIFY(screen.busy());
            QTRY_VERIFY(!screen.busy());
        }
        QCOMPARE(failures.isEmpty() ? QString() : failures.first().at(0).toString(), failure);
        QCOMPARE(routes.isEmpty() ? QString() : routes.first().at(0).toString(), route);
        QCOMPARE(m_core->log, coreCalls);
        // The event must appear exactly when the core was asked to add, which among these rows is
        // "new contact" alone.
        const bool logged = !CoreEventLog::events().filter("contact_added").isEmpty();
        QCOMPARE(logged, coreCalls.join(' ').contains("addContact"));
        QCOMPARE(screen.text(), alias); // the typed text stays
    }

    // Captures: a valid foreign card opens the confirmation once; the own
    // card, foreign texts and every capture while it is open are ignored.
    void scannerCaptures()
    {
        AddContactQrState scanner;
        scanner.setOwnUid("me-uid");
        QSignalSpy confirmations(&scanner, &AddContactQrState::confirm);
        scanner.handleBarcode("https://example.org");
        scanner.handleBarcode("secure-contact://uid=me-uid&name=Me");
        // A card without a name is refused even though its uid is foreign.
        scanner.handleBarcode("secure-contact://uid=X");
        QCOMPARE(confirmations.count(), 0);
        scanner.handleBarcode("  secure-contact://uid=X&name=Bea&username=bea&email=b@x.org \n");
        QCOMPARE(confirmations.count(), 1);
        QVERIFY(scanner.dialogOpen());
        const QVariantMap card = confirmations.first().at(0).toMap();
        QCOMPARE(card.value("username").toString(), QString("bea"));
        // The uid differs from the open card's, so it is the open dialog that stops this capture
        // and not a repeated code. The same card is accepted once the dialog has closed.
        scanner.handleBarcode("secure-contact://uid=Y&name=Other");
        QCOMPARE(confirmations.count(), 1);
        scanner.dialogClosed();
        scanner.handleBarcode("secure-contact://uid=Y&name=Other");
        QCOMPARE(confirmations.count(), 2);
    }

    // The frames interface: a camera frame holding a card's code is read.
    void scannerReadsFrames()
    {
        // Declared before the scanner so that it is destroyed after it.
        QrFrameSource frames;
        AddContactQrState scanner;
        scanner.setOwnUid("me-uid");
        scanner.setFrameSource(&frames);
        QSignalSpy confirmations(&scanner, &AddContactQrState::confirm);
        emit frames.frame(QImage(64, 64, QImage::Format_RGB32)); // nothing to read
        QCOMPARE(confirmations.count(), 0);
        // The signal is handled within the emit, so the count can be checked without waiting. No
        // e-mail is given, and the payload read back has no email field.
        emit frames.frame(qrImage(generateQrCodeData("X", QString("Bea"), QString("bea"))));
        QCOMPARE(confirmations.count(), 1);
        QCOMPARE(scanner.lastBarcode(), QString("secure-contact://uid=X&name=Bea&username=bea"));
    }

    void confirmationRows()
    {
        AddContactQrConfirmationState dialog;
        dialog.setUid("X");
        dialog.setName("Bea");
        QCOMPARE(dialog.rows().size(), 1);
        QCOMPARE(dialog.avatarLabel(), QString("Bea"));
        // A name of spaces counts as none, so the avatar label falls back to the alias.
        dialog.setName("  ");
        dialog.setUsername("bea");
        dialog.setEmail("b@x.org");
        QCOMPARE(dialog.alias(), QString("bea")); // the user name before the e-mail
        QCOMPARE(dialog.avatarLabel(), QString("bea"));
    }

    // A card may name one uid and carry another user's alias (even smuggle
    // "username=" inside its name): only an alias that resolves to the
    // card's own uid adds anybody.
    void cardAddsOnlyItsOwnUid_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("closes");
        QTest::newRow("alias of the card's uid") << "secure-contact://uid=u5&name=Bea&username=bea" << QString() << true;
        QTest::newRow("someone else's alias") << "secure-contact://uid=u7&name=Mallory&username=bea"
                                              << english.contactNotFound() << false;
        QTest::newRow("smuggled in the name") << "secure-contact://uid=u7&name=M&username=bea"
                                              << english.contactNotFound() << false;
        // The uid is that of a real user, but with neither user name nor e-mail there is no alias
        // to prove it.
        QTest::newRow("uid and name only") << "secure-contact://uid=u5&name=Bea" << english.contactNotFound() << false;
    }
    void cardAddsOnlyItsOwnUid()
    {
        QFETCH(QString, payload);
        QFETCH(QString, failure);
        QFETCH(bool, closes);
        // Dereferenced unchecked, so each payload in the table must be one the parser accepts.
        const QrCodeData card = *extractQrCodeData(payload);
        AddContactQrConfirmationState dialog;
        dialog.setUid(card.uid);
        dialog.setName(card.name);
        dialog.setUsername(card.username);
        dialog.setEmail(card.email);
        dialog.setAddCardContact([core = m_core](QString alias, QString cardUid, const AppLocalizations& texts,
                                                 QString screen) {
            // Turns the card's uid back into the fake's: "u7" loses its first letter and becomes
            // uidOf(7). For "bea", which resolves to user 5, that is a mismatch and nothing is
            // added.
            const std::optional<Uid> expected = FakeServiceCore::uidOf(cardUid.mid(1).toInt());
            return ContactService(core).resolveAndAddContact(std::move(alias), texts, std::move(screen), expected);
        });
        QSignalSpy failures(&dialog, &AddContactQrConfirmationState::failure);
        QSignalSpy closed(&dialog, &AddContactQrConfirmationState::closeRequested);
        dialog.add();
        QTRY_VERIFY(!dialog.busy());
        QCOMPARE(failures.isEmpty() ? QString() : failures.first().at(0).toString(), failure);
        // A refused card leaves the dialog open with its failure shown; closing and adding go
        // together.
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(m_core->log.join(' ').contains("addContact"), closes);
    }

private:
    std::shared_ptr<FakeServiceCore> m_core;
};

MERVANTA_TEST_MAIN(AddContactTest)
#include "tst_add_contact.moc"
