#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// A text that may be absent, as a column of data-driven tests.
using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalText)
