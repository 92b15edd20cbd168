/*
 * Builds the secure keyboard's keys as rows of weighted cells, gives them rectangles and finds the
 * key under a point. build() picks the rows from its input, place() turns their weights into
 * rectangles, and keyAt() reads those rectangles, so it finds nothing until place() has run.
 * Nothing is kept between calls: a changed page or shift state needs a new build() and place().
 */
#include "app/input/states/secure_keyboard_rows.h"

#include <algorithm>

namespace mervanta {

namespace {

using Cell = SecureKeyboardCell;
using Kind = SecureKeyboardCell::Kind;

Cell spacer(double weight)
{
    Cell cell;
    cell.kind = Kind::spacer;
    cell.weight = weight;
    return cell;
}

Cell character(const QString& id, const QString& text)
{
    Cell cell;
    cell.id = id;
    cell.text = text;
    return cell;
}

Cell special(const char* id, const QString& text, const char* labelKey, double weight, Kind kind = Kind::special)
{
    Cell cell;
    cell.id = QString::fromLatin1(id);
    cell.text = text;
    cell.labelKey = QString::fromLatin1(labelKey);
    cell.kind = kind;
    cell.weight = weight;
    return cell;
}

Cell iconKey(const char* id, const char* icon, const char* labelKey, double weight, Kind kind = Kind::special)
{
    Cell cell = special(id, QString(), labelKey, weight, kind);
    cell.icon = QString::fromLatin1(icon);
    return cell;
}

Cell backspace(double weight)
{
    return iconKey("backspace", "backspace", "secureKeyboardBackspace", weight);
}

SecureKeyboardRow symbols(const QStringList& keys)
{
    SecureKeyboardRow row;
    for (const QString& key : keys)
        row.append(character(key, key));
    return row;
}

QList<SecureKeyboardRow> letterRows(const SecureKeyboardRows::Input& in)
{
    QList<SecureKeyboardRow> rows;
    if (in.letterRows.isEmpty())
        return rows;
    const auto length = [](const QStringList& row) { return int(row.size()); };
    const int last = int(in.letterRows.size()) - 1;
    // w is the widest row counted in letter keys; the last row also needs room for backspace and,
    // if present, shift. Rows of 10, 9 and 7 letters with shift give max(7 + 2, 10, 9) = 10, so
    // each of them is filled up to a weight of 100.
    int w = length(in.letterRows[last]) + (in.shiftKey ? 2 : 1);
    for (int i = 0; i < last; ++i)
        w = std::max(w, length(in.letterRows[i]));
    const auto letters = [&](const QStringList& keys) {
        SecureKeyboardRow row;
        // The id stays the unshifted letter; shift changes only the text.
        for (const QString& key : keys)
            row.append(character(key, in.shiftOn && in.upper ? in.upper(key) : key));
        return row;
    };
    for (int i = 0; i <= last; ++i) {
        const QStringList& keys = in.letterRows[i];
        const int n = length(keys);
        SecureKeyboardRow row;
        if (i < last) {
            // The missing width is split between both ends: with w = 10, nine letters get a spacer
            // of 5 on each side.
            const double side = 5.0 * (w - n);
            if (side > 0)
                row.append(spacer(side));
            row.append(letters(keys));
            if (side > 0)
                row.append(spacer(side));
        } else if (in.shiftKey) {
            // Shift and backspace share the leftover equally: 7 letters with w = 10 leave 15 for
            // each. As w is at least n + 2 here, neither weighs less than a letter key's 10.
            const double weight = 5.0 * (w - n);
            Cell shift = in.capsLock ? iconKey("shift", "keyboard_capslock", "secureKeyboardCapsLockOn", weight)
                                     : iconKey("shift", "arrow_upward", "secureKeyboardShift", weight);
            if (in.shiftOn)
                shift.kind = Kind::active;
            // The gaps face the letters. place() ignores them, so they do not shrink the rectangle
            // that keyAt() tests.
            shift.gapRight = 16;
            Cell erase = backspace(weight);
            erase.gapLeft = 16;
            row.append(shift);
            row.append(letters(keys));
            row.append(erase);
        } else {
            // Backspace takes at most 15 and a leading spacer takes the rest: w - n = 3 gives 15
            // and 15, while w - n = 1 gives a backspace of 10 and no spacer.
            const double b = std::min(10.0 * (w - n), 15.0);
            const double lead = 10.0 * (w - n) - b;
            if (lead > 0)
                row.append(spacer(lead));
            row.append(letters(keys));
            row.append(backspace(b));
        }
        rows.append(row);
    }
    return rows;
}

// A page other than 1 gives the second set. In both sets the first two rows hold ten keys, and the
// last holds seven between two keys of 15, so each row weighs 100.
QList<SecureKeyboardRow> symbolRows(int page)
{
    const bool first = page == 1;
    const QStringList second = first ? QStringList{"+", "×", "÷", "=", "/", "_", "<", ">", "[", "]"}
                                     : QStringList{"~", "`", "|", "\\", "^", "_", "{", "}", "[", "]"};
    const QStringList third = first ? QStringList{"!", "@", "#", "$", "%", "^", "&", "*", "(", ")"}
                                    : QStringList{"@", "#", "$", "%", "&", "-", "+", "(", ")", "/"};
    const QStringList fourth = first ? QStringList{"-", "'", "\"", ":", ";", ",", "?"}
                                     : QStringList{".", ",", "?", "!", "'", "\"", ":"};
    SecureKeyboardRow last{special("more-symbols", QString::number(page) + QStringLiteral("/2"),
                                   "secureKeyboardMoreSymbols", 15)};
    last.append(symbols(fourth));
    last.append(backspace(15));
    return {symbols(second), symbols(third), last};
}

SecureKeyboardRow bottomRow(const SecureKeyboardRows::Input& in)
{
    SecureKeyboardRow row;
    if (in.page == 0)
        row.append(special("layout", QStringLiteral("123"), "secureKeyboardNumbersAndSymbols", 15));
    else
        row.append(special("layout", in.label, "secureKeyboardLetters", 15));
    // The caption names the layout the key leads to, not the one on screen.
    if (in.alphabetKey)
        row.append(special("alphabet", in.englishShown ? in.ownLabel : in.englishLabel, "secureKeyboardSwitchAlphabet",
                           10));
    if (in.emailField)
        row.append(special("at", QStringLiteral("@"), "secureKeyboardAtSign", 10, Kind::character));
    else
        row.append(special("comma", in.comma, "secureKeyboardComma", 10, Kind::character));
    // Space gives up 10 to the alphabet key, so the row weighs 100 either way: 15 + 10 + 50 + 10 +
    // 15 or 15 + 10 + 10 + 40 + 10 + 15.
    row.append(special("space", QString(), "secureKeyboardSpace", in.alphabetKey ? 40 : 50, Kind::character));
    row.append(special("period", in.fullStop, "secureKeyboardFullStop", 10, Kind::character));
    switch (in.returnKey) {
    case SecureKeyboardRows::ReturnKey::newLine:
        row.append(iconKey("return", "keyboard_return", "secureKeyboardNewLine", 15));
        break;
    case SecureKeyboardRows::ReturnKey::next:
        row.append(iconKey("return", "arrow_forward", "secureKeyboardNextField", 15));
        break;
    case SecureKeyboardRows::ReturnKey::done:
        row.append(iconKey("return", "check", "secureKeyboardDone", 15));
        break;
    }
    return row;
}

} // namespace

QList<SecureKeyboardRow> SecureKeyboardRows::build(const Input& in)
{
    QList<SecureKeyboardRow> rows;
    // The symbol pages show the digits even when the number row is turned off for letters.
    if (in.page != 0 || in.numberRow)
        rows.append(symbols(in.digits));
    // Appending a list of rows adds them one by one; an empty letter layout adds none.
    rows.append(in.page == 0 ? letterRows(in) : symbolRows(in.page));
    rows.append(bottomRow(in));
    return rows;
}

void SecureKeyboardRows::place(QList<SecureKeyboardRow>& rows, double width, double firstRowHeight, double rowHeight)
{
    double y = 0;
    for (int r = 0; r < rows.size(); ++r) {
        auto& row = rows[r];
        const double height = r == 0 ? firstRowHeight : rowHeight;
        double total = 0;
        for (const auto& cell : row)
            total += cell.weight;
        double before = 0;
        for (auto& cell : row) {
            // Both edges come from the running weight, so neighbours meet without gaps and
            // rounding does not build up along the row. At width 1000 and total 100, a spacer of 5
            // spans 0 to 50 and the next key 50 to 150.
            const double x = total > 0 ? width * before / total : 0;
            before += cell.weight;
            const double right = total > 0 ? width * before / total : 0;
            cell.rect = QRectF(x, y, right - x, height);
        }
        y += height;
    }
}

std::optional<SecureKeyboardCell> SecureKeyboardRows::keyAt(const QList<SecureKeyboardRow>& rows, QPointF position)
{
    for (const auto& row : rows) {
        for (const auto& cell : row) {
            // QRectF::contains() includes the edges, so a point on a shared edge goes to the
            // earlier key in row order. Empty rectangles contain no point.
            if (cell.isKey() && cell.rect.contains(position))
                return cell;
        }
    }
    return std::nullopt;
}

} // namespace mervanta
