#pragma once

// What only the host program has, handed by the shell to the features that
// use it, so that the host reaches no feature itself.

namespace mervanta {

class PrintDialogPort;

// The chat's camera page takes its cameras from the contacts' media library
// (opened when the page first wants one), as the profile picture's camera
// does.
void installHostFacilities();

// The PDF viewer prints through the system print dialog `printDialog` (not
// owned; nullptr: no dialog, printing fails with an error).
void installPrintDialog(PrintDialogPort* printDialog);
// The print dialog the PDF viewer uses now.
PrintDialogPort* installedPrintDialog();

} // namespace mervanta
