#pragma once

#include "app/attachments/states/view_export_prompts.h"

#include <QtQml/qqml.h>

namespace mervanta {

// QML's singleton "ExportPrompts": the export questions of the engine.
struct ExportPromptsRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::ViewExportPrompts)
    QML_NAMED_ELEMENT(ExportPrompts)
    QML_SINGLETON
};

} // namespace mervanta
