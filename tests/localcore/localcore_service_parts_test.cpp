// The service side's parts on their own: server address forms and the
// no-service rule, alias rules, identifiers, setting values and keys,
// thumbnails, the service's accounts and pictures, and log extraction.

#include "localcore/src/alias_rules.h"
#include "localcore/src/log_extractor.h"
#include "localcore/src/server_address.h"
#include "localcore/src/service.h"
#include "localcore/src/setting_catalog.h"
#include "localcore/src/setting_data.h"
#include "localcore/src/thumbnail.h"
#include "localcore/src/uuid.h"
#include "tests/support/spawned_process.h"
#include "tests/support/test_registry.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

using namespace localcore;

namespace {
// fromHex skips characters that are not hex digits, so the rows below can put blanks between the
// fields of a value.
std::vector<uint8_t> hexBytes(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

// Sets all four channels, alpha included, to the same value. The width is widened to size_t first,
// so the product is not computed in 32 bits, where a large picture would overflow.
RgbaImage solid(uint32_t width, uint32_t height, uint8_t value)
{
    return {width, height, std::vector<uint8_t>(size_t(width) * height * 4, value)};
}
} // namespace

class LocalcoreServicePartsTest : public QObject {
    Q_OBJECT

private slots:
    void addressForms_data()
    {
        QTest::addColumn<QString>("text");
        // An empty text means that the address must be refused. The service column has no meaning
        // in such a row.
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("hasService");
        QTest::newRow("default") << "https://api.mervanta.example" << "https://api.mervanta.example" << true;
        QTest::newRow("no scheme") << "api.mervanta.example" << "https://api.mervanta.example" << true;
        // Four changes at once: the blanks around it go, scheme and host become lower case, 443 is
        // dropped as the port https has anyway, and both slashes at the end go.
        QTest::newRow("capitals, default port, slashes")
            << " HTTPS://API.Mervanta.Example:443// " << "https://api.mervanta.example" << true;
        // A port other than the scheme's own and a path are part of the address and stay. Only the
        // slash at the end is dropped.
        QTest::newRow("other port") << "https://host.example:8443/v1/" << "https://host.example:8443/v1" << true;
        // Each scheme has its own default port, 80 for http. The scheme itself is kept and not
        // raised to https.
        QTest::newRow("http default port") << "http://host.example:80" << "http://host.example" << true;
        QTest::newRow("trailing dot") << "https://host.example." << "https://host.example" << true;
        QTest::newRow("reserved name") << "https://no-service.invalid" << "https://no-service.invalid" << false;
        // What decides is the last label of the host name. "invalid" alone has no service, while
        // "notinvalid" in the next row merely ends in the same letters and is an ordinary name.
        QTest::newRow("reserved name alone") << "https://INVALID" << "https://invalid" << false;
        QTest::newRow("name ending like it") << "https://notinvalid" << "https://notinvalid" << true;
        QTest::newRow("other scheme") << "ftp://host.example" << "" << false;
        QTest::newRow("user part") << "https://me@host.example" << "" << false;
        QTest::newRow("query") << "https://host.example/?a=1" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("port zero") << "https://host.example:0" << "" << false;
        QTest::newRow("port text") << "https://host.example:x" << "" << false;
        QTest::newRow("underscore host") << "https://host_name.example" << "" << false;
        // The two dots are kept as written and not resolved. The folder name check in addressForms
        // covers this row too, so such a path cannot show up in the folder's name.
        QTest::newRow("path traversal stays text") << "https://host.example/../x" << "https://host.example/../x" << true;
    }

    void addressForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QFETCH(bool, hasService);
        const std::optional<ServerAddress> address = ServerAddress::parse(text.toStdString());
        // Being parsed and having a service are separate answers: the reserved names parse well
        // and still report no service.
        QCOMPARE(address.has_value(), !normalized.isEmpty());
        if (address) {
            QCOMPARE(QString::fromStdString(address->normalized()), normalized);
            QCOMPARE(address->hasService(), hasService);
            // The folder name is made of hexadecimal digits only, whatever the
            // address holds.
            QCOMPARE(QString::fromStdString(address->folderName()).contains(QRegularExpression("^[0-9a-f]{32}$")), true);
        }
    }

    // The folder follows the normalized address, so different spellings of one server lead to the
    // same local data. The scheme belongs to the address, so http and https are kept apart.
    void spellingsShareAFolder()
    {
        QCOMPARE(ServerAddress::parse("api.mervanta.example")->folderName(),
                 ServerAddress::parse("HTTPS://api.MERVANTA.example/")->folderName());
        QVERIFY(ServerAddress::parse("https://a.example")->folderName() !=
                ServerAddress::parse("http://a.example")->folderName());
    }

    void aliases_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("valid");
        QTest::newRow("user name") << "ann" << true;
        QTest::newRow("marks inside") << "a.b_c-d" << true;
        // Together with "ann" above this pins the lower limit at three characters, as the next two
        // rows pin the upper one at 32.
        QTest::newRow("too short") << "ab" << false;
        QTest::newRow("32 long") << QString(32, 'a') << true;
        QTest::newRow("33 long") << QString(33, 'a') << false;
        QTest::newRow("starts with a mark") << "_ann" << false;
        QTest::newRow("blank inside") << "an n" << false;
        QTest::newRow("not ascii") << QString::fromUtf8("j\xc3\xbcrgen") << false;
        // With an at sign the e-mail rules apply: one at sign only, something before it, and a
        // domain with a dot that is not its last character.
        QTest::newRow("e-mail") << "ann@example.org" << true;
        QTest::newRow("two at signs") << "a@b@example.org" << false;
        QTest::newRow("no local part") << "@example.org" << false;
        QTest::newRow("no dot in domain") << "ann@localhost" << false;
        QTest::newRow("dot at the end") << "ann@example." << false;
        QTest::newRow("blank in e-mail") << "an n@example.org" << false;
    }

    void aliases()
    {
        QFETCH(QString, alias);
        QFETCH(bool, valid);
        // Text is normalized before it is checked. That takes away blanks at the ends only, so a
        // blank inside still reaches the check and is refused.
        QCOMPARE(AliasRules::isValid(AliasRules::normalize(alias.toStdString())), valid);
    }

    void aliasesCompareWithoutCaseAndBlanks()
    {
        QCOMPARE(AliasRules::normalize("  Ann@Example.ORG\t"), std::string("ann@example.org"));
    }

    void identifiers()
    {
        const Uuid random = Uuid::random();
        QCOMPARE(Uuid::parse(random.toString()), std::optional<Uuid>(random));
        // The upper four bits of byte 6 hold the version.
        QCOMPARE(random.bytes()[6] >> 4, 4); // version 4
        // The top two bits of byte 8 must be 10, the variant of standard UUIDs: a byte such as
        // 0xa7 masked with 0xC0 gives 0x80.
        QCOMPARE(random.bytes()[8] & 0xC0, 0x80);
        QVERIFY(!(Uuid::random() == random));
        // Capitals are accepted when reading and written back in lower case, so one identifier has
        // one spelling.
        QCOMPARE(Uuid::parse("00112233-4455-6677-8899-AABBCCDDEEFF")->toString(),
                 std::string("00112233-4455-6677-8899-aabbccddeeff"));
        // In turn: nothing at all, one digit short, a plus in place of a dash, a letter that is no
        // hex digit, and braces around an otherwise good identifier.
        for (const char* junk : {"", "00112233-4455-6677-8899-aabbccddeef", "00112233+4455-6677-8899-aabbccddeeff",
                                 "0011223g-4455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeeff}"}) {
            QVERIFY2(!Uuid::parse(junk).has_value(), junk);
        }
    }

    void settingValues_data()
    {
        QTest::addColumn<QByteArray>("hex");
        // A value begins with its kind in four bytes, and the content follows. Here kind 0 is a
        // text with the count 3.
        QTest::newRow("text") << QByteArray("00000000 03000000 616263");
        QTest::newRow("empty list") << QByteArray("01000000 00000000");
        // Two texts, "a" and an empty one. The empty text is an item of its own and must not be
        // lost.
        QTest::newRow("list") << QByteArray("01000000 02000000 01000000 61 00000000");
        QTest::newRow("integer -1") << QByteArray("02000000 ffffffffffffffff");
        QTest::newRow("flag") << QByteArray("03000000 01");
        // Null and reset have no content, so their kind alone tells them apart. They have to stay
        // two different values.
        QTest::newRow("null") << QByteArray("04000000");
        QTest::newRow("reset") << QByteArray("05000000");
    }

    void settingValues()
    {
        QFETCH(QByteArray, hex);
        const std::vector<uint8_t> bytes = hexBytes(hex.constData());
        const std::optional<SettingData> value = SettingData::decode(bytes);
        QVERIFY(value.has_value());
        // Comparing the bytes and not the value shows that there is one encoding for each of these
        // values, and that decoding loses nothing.
        QCOMPARE(value->encode(), bytes);
    }

    void undecodableSettingValues()
    {
        // In turn: a kind past the last, no bytes at all, an integer with two of its eight bytes,
        // a text one byte short, and a flag with a byte left over. Failure is an empty result
        // here, not an exception.
        for (const char* hex : {"06000000", "", "02000000 ffff", "00000000 03000000 6162", "03000000 01 00"}) {
            QVERIFY2(!SettingData::decode(hexBytes(hex)).has_value(), hex);
        }
    }

    void settingKeys()
    {
        // The test holds the numbers of some keys fast, so moving an entry in the table shows up
        // as a failure.
        QCOMPARE(SettingCatalog::idOf("settings.attachments.export_confirmation"), std::optional<uint32_t>(1));
        QCOMPARE(SettingCatalog::idOf("settings.email.show_bcc"), std::optional<uint32_t>(59));
        QVERIFY(!SettingCatalog::idOf("settings.unknown").has_value());
        // The numbers run from 1 to 60. The two just outside, 0 and 61, give a null pointer and
        // not a neighbouring entry.
        QVERIFY(SettingCatalog::entry(0) == nullptr);
        QCOMPARE(SettingCatalog::idOf("settings.pinlock.failed_attempts"), std::optional<uint32_t>(60));
        QVERIFY(SettingCatalog::entry(61) == nullptr);
        // Every key of the table has a number that leads back to its name.
        for (uint32_t id = 1; id <= 60; ++id) {
            QCOMPARE(SettingCatalog::idOf(SettingCatalog::entry(id)->name), std::optional<uint32_t>(id));
        }
        const SettingCatalog::Entry& timeout = *SettingCatalog::entry(*SettingCatalog::idOf("settings.pinlock.timeout"));
        // The type has to match without conversion, so the text "5" is refused where the integer 5
        // is fine. Null and reset are accepted although the setting holds an integer.
        QVERIFY(SettingCatalog::accepts(timeout, SettingData::ofInteger(5)));
        QVERIFY(SettingCatalog::accepts(timeout, SettingData::null()));
        QVERIFY(SettingCatalog::accepts(timeout, SettingData::reset()));
        QVERIFY(!SettingCatalog::accepts(timeout, SettingData::ofText("5")));
        const SettingCatalog::Entry& stun =
            *SettingCatalog::entry(*SettingCatalog::idOf("settings.advanced_settings.call_routing.stun_servers"));
        // This default depends on the server: its host name is put between "stun:" and 3478, the
        // standard STUN port.
        QCOMPARE(SettingCatalog::defaultOf(stun, "api.example").list, std::vector<std::string>({"stun:api.example:3478"}));
    }

    void thumbnails_data()
    {
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("height");
        QTest::addColumn<uint>("boxWidth");
        QTest::addColumn<uint>("boxHeight");
        QTest::addColumn<uint>("outWidth");
        QTest::addColumn<uint>("outHeight");
        QTest::newRow("square") << 512u << 512u << 128u << 128u << 128u << 128u;
        // The longer side decides the scale: 128 / 400 = 0.32, and 200 * 0.32 = 64.
        QTest::newRow("landscape") << 400u << 200u << 128u << 128u << 128u << 64u;
        // 100 * 128 / 300 is 42.67, and the fraction is cut off, which gives 42.
        QTest::newRow("portrait") << 100u << 300u << 128u << 128u << 42u << 128u;
        // A picture that already fits keeps its size; it is not enlarged to fill the box.
        QTest::newRow("small stays") << 50u << 20u << 128u << 128u << 50u << 20u;
        // The height would come out as 0.128 and be cut to 0, an empty picture, so it is held at
        // 1.
        QTest::newRow("thin line") << 1000u << 1u << 128u << 128u << 128u << 1u;
        QTest::newRow("odd sizes") << 129u << 129u << 128u << 128u << 128u << 128u;
    }

    void thumbnails()
    {
        QFETCH(uint, width);
        QFETCH(uint, height);
        QFETCH(uint, boxWidth);
        QFETCH(uint, boxHeight);
        QFETCH(uint, outWidth);
        QFETCH(uint, outHeight);
        const RgbaImage out = Thumbnail::fit(solid(width, height, 200), boxWidth, boxHeight);
        QVERIFY(out.isValid());
        QCOMPARE(out.width, outWidth);
        QCOMPARE(out.height, outHeight);
        // An even picture stays even.
        QVERIFY(std::all_of(out.pixels.begin(), out.pixels.end(), [](uint8_t v) { return v == 200; }));
    }

    void thumbnailAveragesItsArea()
    {
        // Left half black, right half white, opaque: scaled to 2x1 the halves stay.
        RgbaImage picture = solid(4, 2, 0);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                // The first 4 is the width of the picture in pixels, the second the number of
                // bytes in a pixel.
                uint8_t* pixel = picture.pixels.data() + (y * 4 + x) * 4;
                std::fill(pixel, pixel + 3, x >= 2 ? 255 : 0);
                pixel[3] = 255;
            }
        }
        const RgbaImage out = Thumbnail::fit(picture, 2, 2);
        QCOMPARE(out.width, 2u);
        QCOMPARE(out.height, 1u);
        // Each output pixel covers a block of two by two that lies within one half, so pure black
        // and pure white remain. A block crossing the middle would give grey.
        QCOMPARE(out.pixels, std::vector<uint8_t>({0, 0, 0, 255, 255, 255, 255, 255}));
        // Two by two pixels need 16 bytes and only 3 are there. The result is an invalid picture,
        // as it is for a box without width in the next check.
        QVERIFY(!Thumbnail::fit(RgbaImage{2, 2, {1, 2, 3}}, 128, 128).isValid());
        QVERIFY(!Thumbnail::fit(solid(2, 2, 1), 0, 128).isValid());
    }

    void servicePicturesAndProfiles()
    {
        QTemporaryDir dir;
        // The folder is declared first and so is removed after the service that keeps its data in
        // it.
        Service service(*ServerAddress::parse("https://pictures.example"), dir.filePath("service").toStdString());
        const Service::SigninResult made =
            service.signup({"Pia", "Pic", std::nullopt, std::string("pia"), "Pia-Pass", std::nullopt});
        QCOMPARE(made.outcome, OnboardOutcome::Success);
        // The ticket is read only after the outcome was checked, since a failed comparison leaves
        // the test at once.
        const Uuid account = made.ticket->account;
        const Uuid picture = Uuid::random();
        service.storePicture(picture, solid(300, 150, 9));
        service.setProfile(account, std::string("Pia P."), std::nullopt, picture);
        const std::optional<ServiceAccount> read = service.account(account);
        QCOMPARE(read->display(), std::string("Pia P."));
        QCOMPARE(read->picture, std::optional<Uuid>(picture));
        const std::optional<RgbaImage> stored = service.picture(picture);
        QVERIFY(stored.has_value());
        // The picture is 300 by 150, so fitted to 128 it is 150 * 128 / 300 = 64 high. Swapped or
        // altered dimensions would show here.
        QCOMPARE(Thumbnail::fit(*stored, 128, 128).height, 64u);
        QVERIFY(!service.picture(Uuid::random()).has_value());
        // The session secret is checked against its hash only.
        QVERIFY(service.isSessionCurrent(account, made.ticket->session));
        QVERIFY(!service.isSessionCurrent(account, made.ticket->session + "0"));
        service.endSession(account, made.ticket->session);
        QVERIFY(!service.isSessionCurrent(account, made.ticket->session));
    }

    void extractedLogsDecompressToTheLog()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("core.log");
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray content;
        // Makes about 1.2 million bytes, enough for the extractor to report its progress several
        // times, which is checked below.
        for (int i = 0; i < 20000; ++i) {
            content += "2026-01-01T00:00:00.000Z INFO localcore.service: line " + QByteArray::number(i) + "\n";
        }
        file.write(content);
        // Closing writes out what is still buffered. The extractor opens the file by its path and
        // would miss the rest otherwise.
        file.close();
        // Below any real progress, so a first report of 0 bytes is accepted as well.
        int64_t lastDone = -1;
        int items = 0;
        bool finished = false;
        bool steady = true;
        const QString target = dir.filePath("out.xz");
        QVERIFY(LogExtractor::extract(log.toStdString(), target.toStdString(),
                                      [&](int64_t total, int64_t done, bool last) {
                                          // The total stays; progress only grows.
                                          steady = steady && total == int64_t(content.size()) && done >= lastDone;
                                          lastDone = done;
                                          // Overwritten by each report, so it ends up true only if
                                          // the final one was marked as the last.
                                          finished = last;
                                          ++items;
                                          return true;
                                      }));
        QVERIFY(steady);
        QVERIFY(finished);
        QCOMPARE(lastDone, int64_t(content.size()));
        QVERIFY(items > 2);
        // Unpacking with the separate xz tool shows that the file is a proper archive and not
        // merely one this code can read. The tool has to be installed where the test runs.
        mervanta::test::SpawnedProcess unpack("xz", {"-dc", target}, QProcessEnvironment::systemEnvironment(),
                                              mervanta::test::SpawnedProcess::Output::captured);
        // The output is read before the wait, because a process with a full pipe cannot finish.
        QCOMPARE(unpack.readToEnd(10000), content);
        QVERIFY(unpack.waitForFinished(10000));
        QCOMPARE(unpack.exitCode(), 0);

        // Asked to stop, it stops.
        int calls = 0;
        // The first report returns true and the second false. Extraction has to stop there and say
        // so with its result; a third report would make the count 3.
        QVERIFY(!LogExtractor::extract(log.toStdString(), target.toStdString(),
                                       [&](int64_t, int64_t, bool) { return ++calls < 2; }));
        QCOMPARE(calls, 2);
    }
};

MERVANTA_TEST_GUILESS_MAIN(LocalcoreServicePartsTest)
#include "localcore_service_parts_test.moc"
