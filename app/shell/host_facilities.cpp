/*
 * Connects the camera and print dialog to the chat features through their static setters and keeps
 * no state of its own.
 */
#include "app/shell/host_facilities.h"

#include "app/chats/capture/states/camera_page_state.h"
#include "app/chats/media/engine/pdf_printing.h"
#include "app/contacts/engine/contacts_media.h"

namespace mervanta {

void installHostFacilities()
{
    CameraPageState::setFacilityFactory([]() -> std::unique_ptr<CameraFacility> {
        // Looked up each time the factory runs; without a library it yields null.
        if (const ContactsMedia* media = ContactsMedia::get())
            return media->createCamera();
        return nullptr;
    });
}

void installPrintDialog(PrintDialogPort* printDialog)
{
    PdfPrinting::install(printDialog);
}

PrintDialogPort* installedPrintDialog()
{
    return PdfPrinting::dialog();
}

} // namespace mervanta
