#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mervanta {

// One cell of a keyboard row: a key or a spacer. Keys share a row by
// weight; a letter, digit or symbol key weighs 10.
struct SecureKeyboardCell {
    enum class Kind { spacer, character, special, active };

    QString id; // empty for a spacer
    QString text;
    QString icon; // an icon name instead of the text
    // The catalogue key of the accessibility label; empty: the text.
    QString labelKey;
    Kind kind = Kind::character;
    double weight = 10;
    // Extra gap inside the cell, in units, on each side.
    double gapLeft = 0;
    double gapRight = 0;
    // Where the cell lies in the keys area (filled by place()).
    QRectF rect;

    bool isKey() const { return kind != Kind::spacer; }
};

using SecureKeyboardRow = QList<SecureKeyboardCell>;

// The rows of the secure keyboard for one page of one layout: the digits,
// the letter or symbol rows and the bottom row, laid out in the keys area.
class SecureKeyboardRows {
public:
    enum class ReturnKey { newLine, next, done };

    struct Input {
        // 0 letters, 1 and 2 the symbol pages.
        int page = 0;
        QList<QStringList> letterRows;
        bool shiftKey = true;
        bool numberRow = true;
        QStringList digits;
        // The current layout's letters caption, the keyboard language's own
        // layout's and the English one's.
        QString label = QStringLiteral("ABC");
        QString ownLabel = QStringLiteral("ABC");
        QString englishLabel = QStringLiteral("ABC");
        bool alphabetKey = false;
        bool englishShown = false;
        bool emailField = false;
        QString comma = QStringLiteral(",");
        QString fullStop = QStringLiteral(".");
        ReturnKey returnKey = ReturnKey::done;
        bool shiftOn = false;
        bool capsLock = false;
        // The layout's upper-case form of a letter (used while shift is on).
        std::function<QString(const QString&)> upper;
    };

    static QList<SecureKeyboardRow> build(const Input& input);
    // Places the cells: every row fills the keys area's width by weight; the
    // first row is `firstRowHeight` high, the others `rowHeight`.
    static void place(QList<SecureKeyboardRow>& rows, double width, double firstRowHeight, double rowHeight);
    // The key whose cell holds the position; none over a spacer or outside.
    static std::optional<SecureKeyboardCell> keyAt(const QList<SecureKeyboardRow>& rows, QPointF position);
};

} // namespace mervanta
