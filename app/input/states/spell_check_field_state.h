#pragma once

#include "app/input/states/input_formatter_object.h"
#include "app/input/states/spell_check_controller.h"
#include "app/input/states/text_replacement_formatter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

// The state of a spell-check text field: an inner spell-check controller
// that the field edits and that follows the owner's controller both ways,
// the input formatters (the replacement table first, then the owner's), and
// the corrections and "Add to dictionary" of the context menu.
class SpellCheckFieldState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The owner's controller; taken once, the first time it is set.
    Q_PROPERTY(mervanta::TextEditingController* controller READ controller WRITE setController NOTIFY
                   controllerChanged)
    Q_PROPERTY(mervanta::SpellCheckController* inner READ inner CONSTANT)
    Q_PROPERTY(bool spellcheck READ spellcheck WRITE setSpellcheck NOTIFY spellcheckChanged)
    // The owner's formatters (InputFormatterObject), run after the
    // replacement table in their order.
    Q_PROPERTY(QQmlListProperty<mervanta::InputFormatterObject> inputFormatters READ inputFormatterList NOTIFY
                   inputFormattersChanged)

public:
    explicit SpellCheckFieldState(QObject* parent = nullptr);
    // Over a checker of the tests' own.
    explicit SpellCheckFieldState(std::unique_ptr<SpellChecker> checker, QObject* parent = nullptr);

    // The ASCII word to correct for a text offset: the word at the offset,
    // else the nearest one before it (a click just after a word or past the
    // end of the text finds that word); none when there is none.
    static std::optional<TextRange> wordAt(const QString& text, int offset);

    TextEditingController* controller() const { return m_owner; }
    void setController(TextEditingController* controller);
    SpellCheckController* inner() const { return m_inner; }
    bool spellcheck() const { return m_inner->spellcheck(); }
    void setSpellcheck(bool on);
    QList<InputFormatterObject*> inputFormatters() const { return m_formatters; }
    void setInputFormatters(const QList<InputFormatterObject*>& formatters);
    QQmlListProperty<InputFormatterObject> inputFormatterList();

    // The field's text and selection after an edit by the user: formatted
    // when the text changed, then kept by the inner controller (the owner
    // follows). The field shows the inner value when it differs.
    Q_INVOKABLE void edited(const QString& text, int selectionBase, int selectionExtent);
    // The word at a text offset for the context menu and its corrections:
    // {"start", "end", "word", "suggestions"}; null when there is no word,
    // while marking is off, or when no correction is found.
    Q_INVOKABLE QVariant correctionsAt(int offset);
    // Replaces the word [start, end) by the chosen correction, the caret
    // after it, and records the correction in the replacement table.
    Q_INVOKABLE void chooseCorrection(int start, int end, const QString& suggestion);
    // Adds the word to the dictionary for the rest of the run.
    Q_INVOKABLE void addToDictionary(const QString& word);

signals:
    void controllerChanged();
    void spellcheckChanged();
    void inputFormattersChanged();

private:
    void ownerChanged();
    void innerChanged();

    SpellCheckController* m_inner;
    QPointer<TextEditingController> m_owner;
    bool m_ownerTaken = false;
    QList<InputFormatterObject*> m_formatters;
    TextReplacementFormatter m_replacement;
};

} // namespace mervanta
