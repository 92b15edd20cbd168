// The native plug-in's parts without a core library: the device facts (the
// Windows generation from a build number, locales, the system's name), the
// log line's one call per line, and the rendering surfaces as a core library
// uses them (answers inside the allocate entry, frames copied into the
// engine's texture registry, destroy of nothing).

#include "app/platform/video_texture_registry.h"
#include "plugin/entry/core_exports.h"
#include "plugin/entry/device_facts.h"
#include "plugin/entry/log_line.h"
#include "plugin/surfaces/engine_surface_provider.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace mervanta;

namespace lynthorn_parts_test {

// The lines a fake core library received.
struct SentLine {
    // In these tests 0 is a failure and 2 a notice.
    int32_t level;
    std::string text;
    // Lets QCOMPARE compare whole vectors, level and text together.
    bool operator==(const SentLine&) const = default;
};
// Guards s_lines while several threads log. The tests read the vector without it, after the
// writing threads have been joined.
std::mutex s_linesMutex;
std::vector<SentLine> s_lines;

// A plain function, because the sink is a function pointer and can carry no state; hence the lines
// at namespace scope. The text is copied into a string, so an entry does not depend on how long
// the caller keeps its buffer.
void recordLine(int32_t level, const char* text)
{
    std::lock_guard lock(s_linesMutex);
    s_lines.push_back({level, text});
}

// A Windows machine as the registry and the user's settings describe it.
class FakeWindows : public lynthorn::WindowsFactsSource {
public:
    FakeWindows(std::string build, std::string locale) : m_build(std::move(build)), m_locale(std::move(locale)) {}
    std::string currentBuildNumber() override { return m_build; }
    std::string userLocaleName() override { return m_locale; }

private:
    std::string m_build;
    std::string m_locale;
};

// The answers a fake core library got from the allocate entry.
struct Answer {
    // The fields stand in the order of the callback's parameters, which the brace initialisation
    // in recordAnswer relies on.
    void* request;
    void* surface;
    int64_t texture;
    uint8_t flag;
    MessagingSurfaceDestroyFn destroy;
    MessagingSurfaceUpdateFn update;
};
// Needs no lock: the surface test calls the allocate entry on its own thread and is answered
// there.
std::vector<Answer> s_answers;

// Stores the surface as a bare pointer. Whoever receives an answer has to hand the surface back
// through destroy, as the surface test does at its end.
void recordAnswer(void* request, void* surface, int64_t texture, uint8_t flag, MessagingSurfaceDestroyFn destroy,
                  MessagingSurfaceUpdateFn update)
{
    s_answers.push_back({request, surface, texture, flag, destroy, update});
}

} // namespace lynthorn_parts_test

using namespace lynthorn_parts_test;

class LynthornPartsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each row of a data-driven one, so the
    // exact counts in the tests start from empty vectors.
    void init()
    {
        s_lines.clear();
        s_answers.clear();
        lynthorn::LogLine::setSink(&recordLine);
    }

    // Runs after a failed test too, so recordLine does not stay installed between tests.
    void cleanup() { lynthorn::LogLine::setSink(nullptr); }

    // The rows fix the borders: 10240 to 21999 is Windows 10, 22000 and above is Windows 11, and
    // anything lower or unreadable is plain Windows.
    void windowsGeneration_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("generation");
        QTest::newRow("Windows 10 22H2") << "19045" << "Windows 10";
        QTest::newRow("last of 10") << "21999" << "Windows 10";
        QTest::newRow("first of 10") << "10240" << "Windows 10";
        QTest::newRow("first of 11") << "22000" << "Windows 11";
        QTest::newRow("Windows 11 24H2") << "26100" << "Windows 11";
        QTest::newRow("Windows 8.1") << "9600" << "Windows";
        QTest::newRow("missing or empty") << "" << "Windows";
        // Parsing stops at the first character that is not a digit, so this reads as 22631 and
        // lands above 22000.
        QTest::newRow("leading digits") << "22631.4460" << "Windows 11";
        // Digits count only at the start; the number after the x is not searched for.
        QTest::newRow("no digits") << "x22000" << "Windows";
        // Too big for a 64-bit integer. It has to count as a very high build and neither wrap
        // round to a small one nor throw.
        QTest::newRow("far too long") << "99999999999999999999999" << "Windows 11";
    }

    // The QFETCH names must match the column names of the data function, since Qt looks the values
    // up by name.
    void windowsGeneration()
    {
        QFETCH(QString, build);
        QFETCH(QString, generation);
        QCOMPARE(QString::fromStdString(lynthorn::windowsGeneration(build.toStdString())), generation);
    }

    void windowsFactsInTheirOrder()
    {
        // The Windows locale already has its hyphen; only the case changes, from de-CH to de-ch.
        FakeWindows machine("19045", "de-CH");
        QCOMPARE(lynthorn::windowsDeviceFacts(machine),
                 (lynthorn::DeviceFacts{"windows", "Windows 10", "de-ch", "windows"}));
        // With nothing readable the generation falls back to Windows and the locale stays empty,
        // but all four facts keep their places.
        FakeWindows unreadable("", "");
        QCOMPARE(lynthorn::windowsDeviceFacts(unreadable),
                 (lynthorn::DeviceFacts{"windows", "Windows", "", "windows"}));
    }

    // The rule behind the rows: cut at the charset dot or the modifier's at sign, turn the
    // underscore into a hyphen, use lower case. C and POSIX name no language and give an empty
    // tag, with or without a charset.
    void locales_data()
    {
        QTest::addColumn<QString>("posix");
        QTest::addColumn<QString>("tag");
        QTest::newRow("with charset") << "de_CH.UTF-8" << "de-ch";
        QTest::newRow("plain") << "en_US" << "en-us";
        QTest::newRow("language only") << "fr" << "fr";
        QTest::newRow("modifier") << "sr_RS@latin" << "sr-rs";
        QTest::newRow("C") << "C" << "";
        QTest::newRow("C with charset") << "C.UTF-8" << "";
        QTest::newRow("POSIX") << "POSIX" << "";
        QTest::newRow("none") << "" << "";
    }

    void locales()
    {
        QFETCH(QString, posix);
        QFETCH(QString, tag);
        QCOMPARE(QString::fromStdString(lynthorn::localeFromPosix(posix.toStdString())), tag);
    }

    void linuxFacts_data()
    {
        QTest::addColumn<QString>("osRelease");
        QTest::addColumn<QString>("name");
        // NAME stands first in the text, yet PRETTY_NAME wins, so the choice depends on the key
        // and not on the position.
        QTest::newRow("pretty name first")
            << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
            << "Debian GNU/Linux 12 (bookworm)";
        // Single quotes are removed just as double quotes are.
        QTest::newRow("name without pretty name") << "ID=arch\nNAME='Arch Linux'\n" << "Arch Linux";
        // The carriage return before the line feed must not become part of the name.
        QTest::newRow("unquoted, CRLF") << "NAME=Fedora\r\nVERSION_ID=40\r\n" << "Fedora";
        // The file text is PRETTY_NAME="A \"quoted\" \$name"; each backslash goes and the
        // character after it stays. The last line also lacks a line end and must still be read.
        QTest::newRow("escapes") << "PRETTY_NAME=\"A \\\"quoted\\\" \\$name\"" << "A \"quoted\" $name";
        // An empty text stands for a file that could not be read and gives the fallback name.
        QTest::newRow("no file") << "" << "Linux";
    }

    void linuxFacts()
    {
        QFETCH(QString, osRelease);
        QFETCH(QString, name);
        // The locale is the same in each row, so a failing row points at the name.
        QCOMPARE(lynthorn::linuxDeviceFacts(osRelease.toStdString(), "de_CH.UTF-8"),
                 (lynthorn::DeviceFacts{"linux", name.toStdString(), "de-ch", "linux"}));
    }

    // One call per line, when the line ends, with exactly what was appended.
    void logLines()
    {
        { lynthorn::LogLine line(lynthorn::LogLine::notice); }
        // A temporary lives until the semicolon, so each such statement is one line. 255 under
        // std::hex becomes ff, and the next line starts in decimal again because the format
        // belongs to the single LogLine.
        lynthorn::LogLine(lynthorn::LogLine::failure) << "x" << std::hex << 255;
        lynthorn::LogLine(lynthorn::LogLine::notice) << "n=" << 255 << " " << std::hex << 255 << std::dec << " " << 10;
        // A uint8_t is written as the number 65 and not as the letter A, a null text adds nothing,
        // and the last value needs more than 32 bits.
        lynthorn::LogLine(lynthorn::LogLine::notice) << "byte " << uint8_t(65)
                                                     << ", none:" << static_cast<const char*>(nullptr)
                                                     << ", " << int64_t(-9000000000);
        {
            // A named line stays open until its block ends, so several statements can add to it.
            lynthorn::LogLine block(lynthorn::LogLine::failure);
            block << "opened";
            // Only the four lines before this one have arrived; "opened" is still held back.
            QVERIFY(s_lines.size() == 4);
            block << " and closed";
        }
        // The first entry belongs to the line to which nothing was appended: an empty line is sent
        // as well.
        const std::vector<SentLine> expected{{2, ""},
                                             {0, "xff"},
                                             {2, "n=255 ff 10"},
                                             {2, "byte 65, none:, -9000000000"},
                                             {0, "opened and closed"}};
        QCOMPARE(s_lines, expected);
    }

    // Lines made on several threads at once arrive whole, one call each.
    void logLinesFromManyThreads()
    {
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            // The thread number is captured by value, because the loop variable changes while the
            // thread runs.
            threads.emplace_back([thread] {
                for (int line = 0; line < 50; ++line)
                    lynthorn::LogLine(lynthorn::LogLine::notice) << "thread " << thread << " line " << line;
            });
        }
        // After the joins no thread writes any more, so s_lines can be read without its lock.
        for (std::thread& thread : threads)
            thread.join();
        // Four threads with 50 lines each make 200 calls.
        QCOMPARE(s_lines.size(), size_t(200));
        // Each text is unique to its thread and line number. A line sent twice in place of another
        // would leave fewer than 200 distinct texts.
        std::set<std::string> texts;
        for (const SentLine& line : s_lines)
            texts.insert(line.text);
        QCOMPARE(texts.size(), size_t(200));
        QVERIFY(texts.count("thread 3 line 49") == 1);
    }

    // The allocate entry answers each request before it returns, with a
    // surface of a texture of its own; the surface's updates are its
    // texture's frames; destroy gives the texture back.
    void surfacesAnswerInsideTheAllocateEntry()
    {
        // Declared first so that it outlives the surfaces, which give their textures back to it
        // when destroyed.
        VideoTextureRegistry registry;
        void* const provider = messaging::SurfaceProvider::makeRegistration(
            std::make_unique<messaging::EngineSurfaceProvider>(registry), &recordAnswer);
        // Only the addresses matter: they are two distinct request handles, which the answers must
        // carry back unchanged.
        int first = 0;
        int second = 0;
        messaging::SurfaceProvider::allocateEntry(provider, &first);
        // Checked straight after the call with no waiting, so an answer given later would fail.
        QCOMPARE(s_answers.size(), size_t(1));
        QCOMPARE(s_answers[0].request, static_cast<void*>(&first));
        messaging::SurfaceProvider::allocateEntry(provider, &second);
        QCOMPARE(s_answers.size(), size_t(2));
        QCOMPARE(s_answers[1].request, static_cast<void*>(&second));
        QVERIFY(s_answers[0].texture != s_answers[1].texture);
        QVERIFY(s_answers[0].surface != s_answers[1].surface);
        for (const Answer& answer : s_answers) {
            QCOMPARE(answer.flag, uint8_t(0));
            QVERIFY(answer.destroy != nullptr && answer.update != nullptr);
            QVERIFY(registry.isRegistered(answer.texture));
        }

        // The reference into the vector stays valid because no further surface is requested in
        // this test.
        const Answer& surface = s_answers[0];
        // Four bytes for each pixel: 640 * 480 * 4 is 1228800 bytes.
        std::vector<uint8_t> small(640 * 480 * 4, 0x40);
        surface.update(surface.surface, 640, 480, small.data());
        std::vector<uint8_t> large(1280 * 720 * 4, 0x80);
        // The size changes between two frames of one surface; the texture has to take the new size
        // and not keep the first.
        surface.update(surface.surface, 1280, 720, large.data());
        QCOMPARE(registry.frame(surface.texture).size(), QSize(1280, 720));
        QCOMPARE(registry.frameCount(surface.texture), uint64_t(2));
        // The void pointer holds the address of the RgbaSurface base, so it is cast back to that
        // type first and only then to the derived class. A direct cast to the derived class would
        // skip any adjustment between the two addresses.
        const auto* engineSurface = static_cast<const messaging::EngineRgbaSurface*>(
            static_cast<messaging::RgbaSurface*>(surface.surface));
        QCOMPARE(engineSurface->descriptor().width, size_t(1280));
        QCOMPARE(engineSurface->descriptor().height, size_t(720));
        // Frames the registry cannot hold are dropped, the latest stays, and
        // so does the size the descriptor gives the engine.
        const struct {
            // 8193 by 1 needs only 32772 bytes, which large does hold, so it is the side length
            // that is refused. In the last row width * height * 4 exceeds even 64 bits; it has to
            // be turned down before any pixel is read, as large ends after 3686400 bytes.
            uint32_t width;
            uint32_t height;
            const uint8_t* pixels;
        } refused[] = {{8193, 1, large.data()}, {1, 8193, large.data()}, {0, 720, large.data()},
                       {640, 0, large.data()}, {640, 480, nullptr}, {0xffffffffu, 0xffffffffu, large.data()}};
        for (const auto& update : refused) {
            surface.update(surface.surface, update.width, update.height, update.pixels);
            QCOMPARE(engineSurface->descriptor().width, size_t(1280));
            QCOMPARE(engineSurface->descriptor().height, size_t(720));
            // The descriptor points at the caller's pixels of the last accepted frame, so large
            // has to stay alive as long as the descriptor is used.
            QCOMPARE(engineSurface->descriptor().buffer, static_cast<const uint8_t*>(large.data()));
        }
        QCOMPARE(registry.frameCount(surface.texture), uint64_t(2));

        // Destroy and update of no surface do nothing.
        surface.destroy(nullptr);
        // The pixels and size are valid here, so the null surface alone is the reason that nothing
        // happens.
        surface.update(nullptr, 640, 480, small.data());
        QVERIFY(registry.isRegistered(surface.texture));

        // Both surfaces are released here. The surface pointers, engineSurface among them, must
        // not be used after this loop.
        for (const Answer& answer : s_answers) {
            answer.destroy(answer.surface);
            QVERIFY(!registry.isRegistered(answer.texture));
        }
        // Nothing was logged on the way.
        QVERIFY(s_lines.empty());
    }

    // A surface that the callback does not take is destroyed at once.
    void unclaimedSurfacesAreDestroyed()
    {
        VideoTextureRegistry registry;
        // The provider keeps using the registry it is given, so it is declared after it and
        // destroyed before it.
        messaging::EngineSurfaceProvider provider(registry);
        int64_t seen = -1;
        // The callback gets the unique_ptr by reference and takes the surface by moving from it.
        // This one only reads the identifier, so ownership stays with allocate.
        provider.allocate([&seen](std::unique_ptr<messaging::RgbaSurface>& surface) { seen = surface->texture_id(); });
        // The start value of -1 shows whether the callback ran at all; texture identifiers are
        // positive.
        QVERIFY(seen > 0);
        QVERIFY(!registry.isRegistered(seen));
    }

    // Without the surface exports nothing is registered and a failure line
    // says why.
    void registrationWithoutExportsIsLogged()
    {
        VideoTextureRegistry registry;
        // A value-initialised CoreExports has only null pointers, the same state as after a lookup
        // that found nothing.
        messaging::SurfaceProvider::register_provider(std::make_unique<messaging::EngineSurfaceProvider>(registry),
                                                      lynthorn::CoreExports{});
        QCOMPARE(s_lines.size(), size_t(1));
        QCOMPARE(s_lines[0].level, 0);
        QVERIFY(s_lines[0].text.find("rendering surfaces not registered") != std::string::npos);
    }

    // Exports are looked up by their names; one that is missing (or whose
    // lookup throws) stays null.
    void exportsResolveByName()
    {
        QStringList asked;
        // The name is added before the size is tested, so size 1 means the first lookup. That one
        // gets recordLine, the second throws, and the others get null.
        const lynthorn::CoreExports exports = lynthorn::CoreExports::resolve([&asked](const char* name) -> void* {
            asked << QString::fromLatin1(name);
            if (asked.size() == 2)
                throw std::runtime_error("missing");
            return asked.size() == 1 ? reinterpret_cast<void*>(&recordLine) : nullptr;
        });
        // Nine names in all: the exception of the second lookup does not stop the seven after it.
        QCOMPARE(asked.size(), 9);
        QCOMPARE(asked.first(), QStringLiteral("messaging_log"));
        // The first pointer survives the later exception, so the exports already found are kept.
        QVERIFY(exports.log == &recordLine);
        QVERIFY(exports.deviceInfoRegisterFixed == nullptr);
        QVERIFY(exports.surfaceAllocateCallback == nullptr);
    }
};

// The moc output is included below because a class with Q_OBJECT is declared in this source file
// and not in a header.
MERVANTA_TEST_MAIN(LynthornPartsTest)
#include "tst_lynthorn_parts.moc"
