#pragma once

#include "app/attachments/states/export_sheet_controller.h"

#include <QtQml/qqml.h>

namespace mervanta {

// QML's singleton "ExportSheets": the export sheets of the engine.
struct ExportSheetsRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::ExportSheetController)
    QML_NAMED_ELEMENT(ExportSheets)
    QML_SINGLETON
};

} // namespace mervanta
