#pragma once

#include "app/input/engine/text_input_formatter.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace mervanta {

// Capitalises while typing: the first letter of each sentence that the edit
// touched (at the start of the text, after a line break, or after . ! ?
// with white space), and words typed with two or more leading capitals
// ("HEllo" becomes "Hello") once the caret has left them. Deletions are left
// as they are.
class AutoCapitalizeFormatter : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

    // The positions of the sentence starts whose sentence-start match
    // overlaps [from, to) and whose code unit has a different upper-case
    // form of one code unit, in text order.
    static QList<int> sentenceStarts(const QString& text, int from, int to);
    // A word of two or more capitals followed by one or more lower-case
    // letters.
    static const QRegularExpression& shiftTypoPattern();
};

} // namespace mervanta
