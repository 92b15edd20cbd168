// The keyboard controller as the keyboard's views reach it from QML.

#include "app/input/states/secure_keyboard_controller.h"
#include "tests/support/test_registry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace mervanta;

namespace {

// Takes the place of a text field. It keeps the values the controller sends back, so the test can
// count them; the action callback stays empty because the QML below triggers no action.
class QmlField : public SecureKeyboardClient {
public:
    QList<SecureKeyboardEditingValue> updates;
    void updateEditingValue(const SecureKeyboardEditingValue& value) override { updates.append(value); }
    void performAction(SecureKeyboardInputConfiguration::InputAction) override {}
};

} // namespace

class SecureKeyboardQmlTest : public QObject {
    Q_OBJECT

private slots:
    void controllerSingletonAndItsTypes()
    {
        // Static because a lambda converts to a plain message handler function only without
        // captures, so it can't reach a local list. A static outlives the call, hence the clear
        // before use.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings.append(message);
        });
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QmlField field;
        SecureKeyboardController& keyboard = SecureKeyboardController::instance();
        SecureKeyboardInputConfiguration config;
        config.inputType = SecureKeyboardInputConfiguration::InputType::multiline;
        // Attached and filled before the component is created, so the bindings already find "ab"
        // and caret 2 on first evaluation. The configuration sets only inputType; the QML also
        // asks for inputAction done, which pins the default.
        keyboard.attach(&field, config);
        keyboard.setEditingState(SecureKeyboardEditingValue::withCaret(QStringLiteral("ab"), 2));
        // No selected language and one allowed one: languagesFor("de") must put the language asked
        // for first and "fr" after it.
        keyboard.setLanguages(std::nullopt, {QStringLiteral("fr")});

        QQmlComponent component(&engine);
        component.setData(R"(
import QtQml
import Mervanta
import Mervanta.Input
QtObject {
    property string text: SecureKeyboardController.value.text
    property int caret: SecureKeyboardController.value.selectionExtent
    property bool multiline: SecureKeyboardController.configuration.inputType === SecureKeyboardInput.InputType.multiline
        && SecureKeyboardController.configuration.inputAction === SecureKeyboardInput.InputAction.done
    property int telex: SecureKeyboardComposition.telex
    property var languages: SecureKeyboardController.languagesFor("de")
    function type() {
        SecureKeyboardController.insert("c")
        const word = SecureKeyboardController.insertSwipedWord("hello")
        return word.start * 100 + word.end
    }
}
)",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("text").toString(), QStringLiteral("ab"));
        QCOMPARE(object->property("caret").toInt(), 2);
        QVERIFY(object->property("multiline").toBool());
        QCOMPARE(object->property("telex").toInt(), int(SecureKeyboardComposition::telex));
        QCOMPARE(object->property("languages").toStringList(), (QStringList{"de", "fr"}));

        QVariant range;
        QVERIFY(QMetaObject::invokeMethod(object.get(), "type", Q_RETURN_ARG(QVariant, range)));
        // "c" makes the text "abc". The swiped word then gets a space before it, so it starts at 4
        // and ends at 9: 4 * 100 + 9 = 409. The space after it is not part of the range.
        QCOMPARE(range.toInt(), 409);
        QCOMPARE(object->property("text").toString(), QStringLiteral("abc hello "));
        QCOMPARE(object->property("caret").toInt(), 10);
        // One update for insert() and one for insertSwipedWord(); attach() and setEditingState()
        // send nothing back to the field.
        QCOMPARE(field.updates.size(), 2);
        qInstallMessageHandler(previous);
        // Warnings from loading the module and from evaluating the bindings count as failures;
        // debug and info messages were left out by the handler.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        // The engine does not own the controller.
        object.reset();
        // The controller is a singleton and the field a local, so the field is detached before it
        // goes out of scope.
        keyboard.detach(&field);
    }
};

MERVANTA_TEST_MAIN(SecureKeyboardQmlTest)
#include "tst_secure_keyboard_qml.moc"
