#pragma once

#include "api/codec/codec.h"

#include <QString>

namespace mervanta {

// Date and time texts through ICU, always in ASCII digits (the locale's
// numbering system is replaced by "latn") and in the process's local time
// zone. Formatters are built once per pattern and locale and kept for the
// thread that asked for them.
class IcuDateFormat {
public:
    // The locale used where no locale is chosen: English month names.
    static inline const QString defaultLocale = QStringLiteral("en_US");

    // `instant` written with an ICU date pattern such as "HH:mm".
    static QString pattern(MicrosecondTime instant, const QString& pattern, const QString& localeName = defaultLocale);

    // `instant` written with the locale's best pattern for an ICU skeleton
    // such as "MMMd" (the locale chooses order and separators).
    static QString skeleton(MicrosecondTime instant, const QString& skeleton, const QString& localeName);

    // Local midnight at the start of the local date on which `instant` falls.
    static MicrosecondTime startOfLocalDay(MicrosecondTime instant);

    // The current instant, from the application's clock.
    static MicrosecondTime now();
};

} // namespace mervanta
