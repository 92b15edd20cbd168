#pragma once

#include "app/utils/svg_icons.h"

#include <QString>

namespace mervanta {

// The icon of a file type by its extension, as given (lower case, no dot;
// the lookup is case-sensitive), 25 pixels high; unknown extensions get the
// generic file icon.
SvgIcons::Icon getIcon(const QString& extension);

// The icon name that getIcon uses for `extension`.
QString fileIconName(const QString& extension);

} // namespace mervanta
