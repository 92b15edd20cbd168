#pragma once

#include <QObject>
#include <QString>

#include <algorithm>

namespace mervanta {

// A range of a text in UTF-16 code units, start included, end excluded.
struct TextRange {
    Q_GADGET
    Q_PROPERTY(int start MEMBER start)
    Q_PROPERTY(int end MEMBER end)

public:
    int start = 0;
    int end = 0;

    int length() const { return end - start; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// What a text field holds while it is edited: the text, the selection (base
// is where it began, extent where the caret is; both -1 for none, equal for
// a caret) and the composing range of an input method (-1, -1 for none).
// Offsets are UTF-16 code units.
struct TextEditingValue {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int selectionBase MEMBER selectionBase)
    Q_PROPERTY(int selectionExtent MEMBER selectionExtent)
    Q_PROPERTY(int composingStart MEMBER composingStart)
    Q_PROPERTY(int composingEnd MEMBER composingEnd)

public:
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    // A value with a caret at `caret` and nothing composing.
    static TextEditingValue withCaret(const QString& text, int caret)
    {
        return {text, caret, caret, -1, -1};
    }

    int selectionStart() const { return std::min(selectionBase, selectionExtent); }
    int selectionEnd() const { return std::max(selectionBase, selectionExtent); }
    bool selectionValid() const { return selectionBase >= 0 && selectionExtent >= 0; }
    bool selectionCollapsed() const { return selectionBase == selectionExtent; }

    friend bool operator==(const TextEditingValue&, const TextEditingValue&) = default;
};

} // namespace mervanta
