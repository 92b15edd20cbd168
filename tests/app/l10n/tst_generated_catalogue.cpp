// Every generated language class answers every entry with the text of its
// language file (English where the file has none, plain Chinese for the
// regional Chinese classes), character for character, and inserts integers as
// ASCII digits without grouping.

#include <QtTest>

#include <algorithm>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>

#include "app_localizations.h"
#include "app/l10n/plural_selection.h"
#include "qml_app_localizations.h"
#include "tests/support/test_registry.h"

using namespace mervanta;

namespace {

// A file that cannot be opened and one that does not parse to an object both give an empty object.
// The caller has to check for emptiness where that matters, as initTestCase does for English.
QJsonObject readObject(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Fills a catalogue text: "{name}" takes the argument's value, "{{" and "}}" are braces.
QString fill(const QString &text, const QHash<QString, QString> &values)
{
    // Text is scanned once from left to right and inserted values are not scanned again. With n =
    // 5, "{{{n}}}" becomes "{5}": the first two braces give "{", then "{n}" gives 5, then the last
    // two give "}".
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Doubled braces have to be tested before a placeholder, or "{{" would be taken as the
        // start of a name. The length check comes first so that a brace at the very end does not
        // read past the text.
        if ((c == u'{' || c == u'}') && i + 1 < text.size() && text[i + 1] == c) {
            out += c;
            ++i;
        } else if (c == u'{') {
            const qsizetype end = text.indexOf(u'}', i);
            // A name without a value yields an empty string, so a misspelt placeholder disappears
            // from the expected text.
            out += values.value(text.mid(i + 1, end - i - 1));
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

// One parameter of a message. The list order matters, because it becomes the parameter order in
// the method signature that the test looks up.
struct Argument
{
    QString name;
    bool isInt;
};

} // namespace

class TestGeneratedCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the tests, and a failure here stops them from running. The fields
    // it fills are not changed afterwards.
    void initTestCase();
    void everyEntryOfEveryClass_data();
    void everyEntryOfEveryClass();
    void zeroInsertsTheCount_data();
    void zeroInsertsTheCount();
    void countOfZero_data();
    void countOfZero();

private:
    QList<QJsonObject> layersOf(const QString &name) const;

    QJsonObject m_english;
    // Exceptions per language file. A string as value sets aside the whole file, an array lists
    // single keys that are to fall back.
    QJsonObject m_tolerated;
    QStringList m_keys;
    // Holds just the entries with parameters; a missing key means the entry is read as a property.
    QHash<QString, QList<Argument>> m_arguments;
    // Maps a plural entry to the name of its count argument, which zeroInsertsTheCount looks for
    // in the text.
    QHash<QString, QString> m_plural;
};

void TestGeneratedCatalogue::initTestCase()
{
    m_english = readObject(QStringLiteral(MERVANTA_CATALOGUE_DIR "/en.json"));
    m_tolerated = readObject(QStringLiteral(MERVANTA_CATALOGUE_TOLERATED));
    QVERIFY(!m_english.isEmpty());
    for (auto it = m_english.begin(); it != m_english.end(); ++it) {
        // Keys starting with "@" describe another entry and hold no text. They are read through
        // the entry they belong to and must not be counted.
        if (it.key().startsWith(u'@'))
            continue;
        m_keys << it.key();
        // An entry without a description gives an empty object here, and so has neither arguments
        // nor a plural.
        const QJsonObject meta = m_english.value(u'@' + it.key()).toObject();
        for (const auto a : meta.value(u"args").toArray())
            m_arguments[it.key()] << Argument{a[u"name"].toString(), a[u"type"].toString() == u"int"};
        if (meta.contains(u"plural"))
            m_plural[it.key()] = meta.value(u"plural").toString();
    }
    // The first check ties the generated classes to the English file. The second pins the number
    // itself, so adding or removing an entry means updating it here.
    QCOMPARE(m_keys.size(), AppLocalizations::entryCount);
    QCOMPARE(m_keys.size(), 851);
}

// The texts a class must give, in order: its own, else its parent's, else English.
QList<QJsonObject> TestGeneratedCatalogue::layersOf(const QString &name) const
{
    QList<QJsonObject> layers;
    auto addLayer = [&](const QString &file) {
        QJsonObject texts = readObject(QStringLiteral(MERVANTA_CATALOGUE_DIR "/") + file + QStringLiteral(".json"));
        const QJsonValue tolerated = m_tolerated.value(file);
        // Emptying the texts keeps the layer in the list but lets all its keys fall through to the
        // next one.
        if (tolerated.isString())
            texts = {};
        // For a string or a missing value toArray() is empty, so the loop does nothing and the
        // file is used as read.
        for (const auto key : tolerated.toArray())
            texts.remove(key.toString()); // a tolerated entry falls back
        layers << texts;
    };
    // The order is the precedence. A name such as zh_TW gives its own file, then zh, then English,
    // whereas fr gives its own file and then English.
    addLayer(name);
    if (name.startsWith(u"zh_"))
        addLayer(QStringLiteral("zh"));
    layers << m_english;
    return layers;
}

// The rows carry the locale as text, which the tests turn back with AppLocale::fromName.
void TestGeneratedCatalogue::everyEntryOfEveryClass_data()
{
    QTest::addColumn<QString>("locale");
    for (const AppLocale &l : AppLocalizations::supportedLocales())
        QTest::newRow(qPrintable(l.toString())) << l.toString();
}

void TestGeneratedCatalogue::everyEntryOfEveryClass()
{
    QFETCH(QString, locale);
    const std::shared_ptr<const AppLocalizations> catalogue = lookupAppLocalizations(AppLocale::fromName(locale));
    const QString name = catalogue->localeName();
    // The wrapper offers the entries through Qt's meta-object system, so they can be reached by
    // key at run time instead of with a handwritten call for each.
    QmlAppLocalizations object(catalogue);
    const QMetaObject *meta = object.metaObject();

    const QList<QJsonObject> layers = layersOf(name);
    // The first layer that has the key wins. The keys come from the English file, which is the
    // last layer, so a value is found for each of them.
    auto expectedValue = [&](const QString &key) {
        for (const QJsonObject &layer : layers) {
            if (layer.contains(key))
                return layer.value(key);
        }
        return QJsonValue();
    };

    for (const QString &key : std::as_const(m_keys)) {
        QByteArray member = key.toUtf8();
        // A key that is neither a property nor a method without parameters is tried with an
        // underscore, so "delete" becomes "delete_". Entries with arguments are left out of this,
        // because a lookup with "()" cannot match them.
        if (meta->indexOfProperty(member) < 0 && meta->indexOfMethod(member + "()") < 0 && !m_arguments.contains(key))
            member += '_';
        const QJsonValue expected = expectedValue(key);
        const QString where = name + u'.' + key;
        const QList<Argument> arguments = m_arguments.value(key);
        if (arguments.isEmpty()) {
            const QVariant value = object.property(member);
            QVERIFY2(value.isValid(), qPrintable(where + QStringLiteral(": no property")));
            QVERIFY2(!value.toString().isEmpty(), qPrintable(where + QStringLiteral(": empty")));
            // No values are needed, but the text still goes through fill() so that doubled braces
            // become single ones.
            QVERIFY2(value.toString() == fill(expected.toString(), {}), qPrintable(where + QStringLiteral(": ") + value.toString()));
            continue;
        }
        // Texts in brackets, integers as 12345 and then as -5 (both in every class).
        for (const char *number : {"12345", "-5"}) {
            QHash<QString, QString> values;
            QString signature = QString::fromUtf8(member) + u'(';
            for (const Argument &a : arguments) {
                // Brackets around the argument's own name show which argument landed where, so two
                // swapped texts are noticed.
                values[a.name] = a.isInt ? QString::fromLatin1(number) : u'[' + a.name + u']';
                signature += (a.isInt ? u"int," : u"QString,");
            }
            // Removes the comma after the last type: "mailAttachingFiles(int,int," becomes
            // "mailAttachingFiles(int,int)".
            signature.chop(1);
            signature += u')';
            const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature.toUtf8().constData()));
            QVERIFY2(index >= 0, qPrintable(where + QStringLiteral(": no method ") + signature));
            const QMetaMethod method = meta->method(index);
            QString result;
            // Q_ARG keeps a pointer to the value, not the value itself, so the storage must live
            // until invoke() has run. There is room for two arguments, and an unused slot stays a
            // default QGenericArgument, which ends the list.
            int ints[2] = {};
            QString texts[2];
            QGenericArgument generic[2];
            for (int i = 0; i < arguments.size(); ++i) {
                if (arguments[i].isInt) {
                    ints[i] = QString::fromLatin1(number).toInt();
                    generic[i] = Q_ARG(int, ints[i]);
                } else {
                    texts[i] = values[arguments[i].name];
                    generic[i] = Q_ARG(QString, texts[i]);
                }
            }
            // A direct connection runs the method at once in this thread, so the result is filled
            // in when invoke() returns.
            QVERIFY(method.invoke(&object, Qt::DirectConnection, Q_RETURN_ARG(QString, result), generic[0], generic[1]));

            QString want;
            if (m_plural.contains(key)) {
                const QJsonObject forms = expected.toObject();
                PluralSelection::Forms f;
                // A missing form is passed on as nullopt rather than as an empty string, so that
                // select() can tell "not given" from a text.
                auto form = [&](const char *c) -> std::optional<QString> {
                    if (!forms.contains(QLatin1String(c)))
                        return std::nullopt;
                    return fill(forms.value(QLatin1String(c)).toString(), values);
                };
                f.zero = form("zero");
                f.one = form("one");
                f.two = form("two");
                f.few = form("few");
                f.many = form("many");
                // Dereferenced without a check, so a plural entry must have an "other" form in the
                // layer that supplies it.
                f.other = *form("other");
                // The count is taken from the first argument, so a plural message must declare its
                // count before any other parameter.
                want = PluralSelection::select(ints[0], name, f);
                // The forms chosen for these counts insert the count.
                QVERIFY2(result.contains(QLatin1String(number)), qPrintable(where + QStringLiteral(": ") + result));
            } else {
                want = fill(expected.toString(), values);
            }
            QVERIFY2(result == want, qPrintable(where + QStringLiteral(": ") + result + QStringLiteral(" | expected ") + want));
            QVERIFY2(!result.isEmpty(), qPrintable(where));
        }
    }
}

// Languages whose rules put 0 in the "one" category (French, Portuguese, Hindi,
// Bengali, Persian) show a count of 0 with the one form unless a zero form is
// given; a one form that spells its number ("1 message") then reads "1" for 0.
// So wherever 0 reaches the one form, that form must insert the count and hold
// no digit of its own.
void TestGeneratedCatalogue::zeroInsertsTheCount_data()
{
    everyEntryOfEveryClass_data();
}

void TestGeneratedCatalogue::zeroInsertsTheCount()
{
    QFETCH(QString, locale);
    const QString name = lookupAppLocalizations(AppLocale::fromName(locale))->localeName();
    // The rule matters just where 0 falls into the one category; other languages are reported as
    // skipped.
    if (PluralSelection::category(0, name) != PluralSelection::Category::One)
        QSKIP("0 is not in the one category of this language");
    const QList<QJsonObject> layers = layersOf(name);
    int checked = 0;
    for (auto it = m_plural.cbegin(); it != m_plural.cend(); ++it) {
        QJsonObject forms;
        // Uses the same precedence as the full comparison, so a text borrowed from English or from
        // a parent is held to the rule too.
        for (const QJsonObject &layer : layers) {
            if (layer.contains(it.key())) {
                forms = layer.value(it.key()).toObject();
                break;
            }
        }
        // A zero form takes over for 0, and without a one form there is nothing that could spell
        // the number 1.
        if (forms.contains(u"zero") || !forms.contains(u"one"))
            continue;
        const QString one = forms.value(u"one").toString();
        const QString where = name + u'.' + it.key() + QStringLiteral(": ") + one;
        QVERIFY2(one.contains(u'{' + it.value() + u'}'), qPrintable(where));
        // isDigit() also covers decimal digits of other scripts, so a number written in Devanagari
        // or Bengali digits is caught as well.
        QVERIFY2(std::none_of(one.begin(), one.end(), [](QChar c) { return c.isDigit(); }), qPrintable(where));
        ++checked;
    }
    // Without this a language whose entries were all passed over would succeed with nothing
    // checked.
    QVERIFY(checked > 0);
}

// What the fault looked like: 0 messages read as "1 message".
void TestGeneratedCatalogue::countOfZero_data()
{
    // The expected texts are written out by hand instead of being built from the language files,
    // so they also pin which form is chosen for 0.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("participants");
    QTest::newRow("fr") << "fr" << QStringLiteral("0 message") << QStringLiteral("0 participant");
    QTest::newRow("pt") << "pt" << QStringLiteral("0 mensagem") << QStringLiteral("0 participante");
    QTest::newRow("hi") << "hi" << QStringLiteral("0 संदेश") << QStringLiteral("0 प्रतिभागी");
    QTest::newRow("bn") << "bn" << QStringLiteral("0টি বার্তা") << QStringLiteral("0 জন অংশগ্রহণকারী");
    // The zero-width non-joiner is written as an escape because it cannot be seen in the source,
    // yet the comparison needs it.
    QTest::newRow("fa") << "fa" << QStringLiteral("0 پیام") << QStringLiteral("0 شرکت\u200cکننده");
    // English is the contrast: 0 takes the plural there, while the French row expects the singular
    // "message".
    QTest::newRow("en") << "en" << QStringLiteral("0 messages") << QStringLiteral("0 participants");
}

void TestGeneratedCatalogue::countOfZero()
{
    QFETCH(QString, locale);
    QFETCH(QString, messages);
    QFETCH(QString, participants);
    const std::shared_ptr<const AppLocalizations> catalogue = lookupAppLocalizations(AppLocale::fromName(locale));
    QCOMPARE(catalogue->mailMessageCount(0), messages);
    QCOMPARE(catalogue->participantCount(0), participants);
    // The one form still serves 1.
    QVERIFY(catalogue->mailMessageCount(1).startsWith(u'1'));
}

MERVANTA_TEST_GUILESS_MAIN(TestGeneratedCatalogue)
#include "tst_generated_catalogue.moc"
