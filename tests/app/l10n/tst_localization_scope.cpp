// The QML side of the catalogue: bindings re-evaluate when the scope's locale
// changes, messages work as bound function values, and each engine has its own
// scope. Any QML warning fails the test.

#include <QtTest>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include "app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "qml_app_localizations.h"
#include "app/l10n/unsupported_locale_error.h"
#include "tests/support/test_registry.h"

using namespace mervanta;

namespace {

// Loads a small QML object whose bindings read the catalogue by two routes, and compares its
// properties with catalogues looked up directly in C++. The l10nScope route goes through the
// scope's localizations property, while tr is the catalogue object itself. The helper create
// publishes both names in an engine's root context before it instantiates this text, since the
// bindings are evaluated during creation. Tests then change the locale through the scope and read
// the properties back at once. Warnings from the engines gather in m_warnings, which tests that
// build the object check at their end.
const QByteArray kQml = R"(
import QtQml
QtObject {
    property string cancel: l10nScope.localizations.cancel
    property string deleteLabel: l10nScope.localizations.delete_
    property string sortBy: l10nScope.localizations.mailSortBy(l10nScope.localizations.mailSortDate)
    property string count: l10nScope.localizations.mailMessageCount(21)
    property string localeName: l10nScope.localeName
    // A message taken as a function value and called later.
    property var termsError: l10nScope.localizations.errorTermsAndConditions
    function openFailed(address) { return termsError(address) }
    property var kept
    function keep() { kept = l10nScope.localizations.errorPrivacyPolicy }
    function callKept(address) { return kept(address) }
    function read(name) { return l10nScope.localizations[name] }
    // Through the catalogue object alone, as the views read the singleton Tr:
    // nothing but the object itself tells these bindings of a new language.
    property string trCancel: tr.cancel
    property string trSortBy: tr.mailSortBy(tr.mailSortDate)
    property string trCount: tr.mailMessageCount(21)
}
)";

} // namespace

// Each test builds its own engine and scope on the stack, so the warning list is the one piece of
// state the tests share.
class TestLocalizationScope : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name before every test function, so warnings from one test
    // cannot fail the next.
    void init();
    void bindingsFollowTheLocale();
    void functionValueIsBoundToItsCatalogue();
    void everyPlainEntryReadsFromQml();
    void enginesHaveTheirOwnScopes();
    void unsupportedLocaleKeepsTheCatalogue();

private:
    // Instantiates kQml in the engine and returns null on failure, with the reason added to
    // m_warnings. The engine and scope are borrowed: both must outlive the returned object, so
    // callers declare them before it.
    std::unique_ptr<QObject> create(QQmlEngine &engine, LocalizationScope &scope);
    QStringList m_warnings;
};

void TestLocalizationScope::init()
{
    m_warnings.clear();
}

std::unique_ptr<QObject> TestLocalizationScope::create(QQmlEngine &engine, LocalizationScope &scope)
{
    // Connected before the component is created, because the first evaluation of the bindings can
    // already warn.
    connect(&engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &errors) {
        for (const QQmlError &e : errors)
            m_warnings << e.toString();
    });
    engine.rootContext()->setContextProperty(QStringLiteral("l10nScope"), &scope);
    // Set once and never renewed by the tests. The tr bindings can follow a change of language
    // only if the scope keeps this same object and the object announces its new texts.
    engine.rootContext()->setContextProperty(QStringLiteral("tr"), scope.localizations());
    QQmlComponent component(&engine);
    // The text comes from memory; the URL serves as its base address and names the source in
    // messages.
    component.setData(kQml, QUrl(QStringLiteral("qrc:/tst_localization_scope.qml")));
    // The caller owns what create returns, and the object remains valid after the local component
    // is destroyed.
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        m_warnings << component.errorString();
    return object;
}

void TestLocalizationScope::bindingsFollowTheLocale()
{
    QQmlEngine engine;
    LocalizationScope scope(AppLocale(QStringLiteral("en")));
    auto object = create(engine, scope);
    QVERIFY2(object, qPrintable(m_warnings.join(u'\n')));

    QCOMPARE(object->property("cancel").toString(), QStringLiteral("Cancel"));
    QCOMPARE(object->property("deleteLabel").toString(), QStringLiteral("Delete"));
    // The argument is itself a catalogue entry, so the binding depends on two texts: the pattern
    // "Sort by:" and the word "Date".
    QCOMPARE(object->property("sortBy").toString(), QStringLiteral("Sort by: Date"));
    QCOMPARE(object->property("count").toString(), QStringLiteral("21 messages"));
    QCOMPARE(object->property("localeName").toString(), QStringLiteral("en"));

    // Installed after the first catalogue is in place, so it counts changes and not the initial
    // load.
    QSignalSpy changed(&scope, &LocalizationScope::localizationsChanged);
    for (const AppLocale &locale : {AppLocale(QStringLiteral("ru")), AppLocale(QStringLiteral("zh"), QStringLiteral("TW")),
                                    AppLocale(QStringLiteral("en"))}) {
        // The properties are read straight afterwards with no event loop in between, so the scope
        // must notify its bindings before setLocale returns.
        scope.setLocale(locale);
        // A fresh lookup supplies the expected texts, so the check does not rest on the scope's
        // own state.
        const auto expected = lookupAppLocalizations(locale);
        QCOMPARE(object->property("localeName").toString(), expected->localeName());
        QCOMPARE(object->property("cancel").toString(), expected->cancel());
        QCOMPARE(object->property("deleteLabel").toString(), expected->delete_());
        QCOMPARE(object->property("sortBy").toString(), expected->mailSortBy(expected->mailSortDate()));
        QCOMPARE(object->property("count").toString(), expected->mailMessageCount(21));
        QCOMPARE(object->property("trCancel").toString(), expected->cancel());
        QCOMPARE(object->property("trSortBy").toString(), expected->mailSortBy(expected->mailSortDate()));
        QCOMPARE(object->property("trCount").toString(), expected->mailMessageCount(21));
    }
    // One signal for each of ru, zh_TW and en. The return to en counts because the locale before
    // it was zh_TW.
    QCOMPARE(changed.count(), 3);
    // Setting the current locale again loads nothing.
    scope.setLocale(AppLocale(QStringLiteral("en")));
    QCOMPARE(changed.count(), 3);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
}

void TestLocalizationScope::functionValueIsBoundToItsCatalogue()
{
    QQmlEngine engine;
    LocalizationScope scope(AppLocale(QStringLiteral("de")));
    auto object = create(engine, scope);
    QVERIFY2(object, qPrintable(m_warnings.join(u'\n')));
    const QString address = QStringLiteral("https://mervanta.example");

    QVariant result;
    // The QML functions have untyped parameters and results, so both the argument and the return
    // value must be passed as QVariant for invokeMethod to match them.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "openFailed", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, address)));
    QCOMPARE(result.toString(), scope.catalogue().errorTermsAndConditions(address));

    // The function is stored by plain assignment, not by a binding, and then called without its
    // catalogue object in front. It has to remember which object it belongs to.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "keep"));
    QVERIFY(QMetaObject::invokeMethod(object.get(), "callKept", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, address)));
    QCOMPARE(result.toString(), scope.catalogue().errorPrivacyPolicy(address));

    // After a change of language the binding hands out the new catalogue's function.
    scope.setLocale(AppLocale(QStringLiteral("fr")));
    // The property termsError is a binding, so it is evaluated again for French. The value stored
    // by keep is not called again after the change.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "openFailed", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, address)));
    QCOMPARE(result.toString(), scope.catalogue().errorTermsAndConditions(address));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
}

void TestLocalizationScope::everyPlainEntryReadsFromQml()
{
    QQmlEngine engine;
    LocalizationScope scope(AppLocale(QStringLiteral("ar")));
    auto object = create(engine, scope);
    QVERIFY(object);
    const QMetaObject *meta = scope.localizations()->metaObject();
    int read = 0;
    // Starting at the offset skips the inherited objectName, which is not a catalogue entry.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        QVariant fromQml;
        // Reads by name through the QML engine, so a property visible to C++ but not reachable
        // from QML shows up here.
        QVERIFY(QMetaObject::invokeMethod(object.get(), "read", Q_RETURN_ARG(QVariant, fromQml),
                                          Q_ARG(QVariant, QString::fromLatin1(property.name()))));
        QCOMPARE(fromQml.toString(), property.read(scope.localizations()).toString());
        // A name unknown to QML would give undefined, whose text is empty. This also catches an
        // entry that is empty on both sides, which the comparison above lets pass.
        QVERIFY(!fromQml.toString().isEmpty());
        ++read;
    }
    // Guards against a loop that silently covers too little. The sum is 800, and adding or
    // removing a plain entry means changing the second number.
    QCOMPARE(read, 1 + 799); // localeName and every plain entry
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
}

void TestLocalizationScope::enginesHaveTheirOwnScopes()
{
    QQmlEngine mainEngine;
    QQmlEngine composeEngine;
    LocalizationScope mainScope(AppLocale(QStringLiteral("ja")));
    LocalizationScope composeScope(AppLocale(QStringLiteral("ja")));
    auto mainObject = create(mainEngine, mainScope);
    auto composeObject = create(composeEngine, composeScope);
    QVERIFY(mainObject && composeObject);
    // The same language must still give two catalogue objects; with a shared one, a change in the
    // first scope would reach the second engine's bindings.
    QVERIFY(mainScope.localizations() != composeScope.localizations());

    mainScope.setLocale(AppLocale(QStringLiteral("ko")));
    QCOMPARE(mainObject->property("localeName").toString(), QStringLiteral("ko"));
    QCOMPARE(composeObject->property("localeName").toString(), QStringLiteral("ja"));
    // Both engines report into the same list, because create connects each of them.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
}

void TestLocalizationScope::unsupportedLocaleKeepsTheCatalogue()
{
    // No engine is needed: these checks concern the scope's own state after a failed change.
    LocalizationScope scope(AppLocale(QStringLiteral("pl")));
    QSignalSpy changed(&scope, &LocalizationScope::localizationsChanged);
    // The failure must come before anything is replaced. The checks below then find the Polish
    // name and locale and no change signal.
    QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleError, scope.setLocale(AppLocale(QStringLiteral("he"))));
    QCOMPARE(scope.localeName(), QStringLiteral("pl"));
    QCOMPARE(scope.locale(), AppLocale(QStringLiteral("pl")));
    QCOMPARE(changed.count(), 0);
    // With no earlier catalogue to keep, construction itself fails, so a scope never exists
    // without a language.
    QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleError, LocalizationScope(AppLocale(QStringLiteral("nb"))));
}

MERVANTA_TEST_MAIN(TestLocalizationScope)
#include "tst_localization_scope.moc"
