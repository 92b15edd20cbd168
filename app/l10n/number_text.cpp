#include "app/l10n/number_text.h"

namespace mervanta {

QString NumberText::integer(qint64 value)
{
    // QString::number formats in the C locale whatever the process locale is.
    return QString::number(value);
}

} // namespace mervanta
