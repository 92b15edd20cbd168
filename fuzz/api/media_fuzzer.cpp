// Fuzzes the decoding of what peers put into mails, call states, calendar
// entries, contents files and transfer states (subjects, folder and file
// names, aliases, certificates, recipient lists), each written back.

#include "api/attachments/attachment_metadata.h"
#include "api/attachments/attachment_worker_state.h"
#include "api/attachments/export_progress.h"
#include "api/attachments/image.h"
#include "api/attachments/read_all.h"
#include "api/calendar/calendar_entry.h"
#include "api/calls/call_state.h"
#include "api/calls/conference_member.h"
#include "api/errors/mervanta_error.h"
#include "api/mail/email.h"
#include "api/mail/email_folder_entry.h"
#include "api/mail/email_part.h"
#include "api/mail/email_thread.h"
#include "api/mail/part_result.h"
#include "fuzz/api/round_trip.h"

#include <cstdint>
#include <optional>

using namespace mervanta;
using mervanta::fuzz::RoundTrip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const uint8_t* value = data + 1;
    const size_t length = size - 1;
    try {
        switch (data[0] % 10) {
        case 0: RoundTrip::check<QList<EmailThread>>(value, length); break;
        case 1: RoundTrip::check<std::optional<Email>>(value, length); break;
        case 2: RoundTrip::check<std::optional<EmailFolderEntry>>(value, length); break;
        case 3: RoundTrip::check<CallState>(value, length); break;
        case 4: RoundTrip::check<QList<ConferenceMember>>(value, length); break;
        case 5: RoundTrip::check<QList<CalendarEntry>>(value, length); break;
        case 6: RoundTrip::check<std::pair<QList<EmailPart>, PartResult>>(value, length); break;
        case 7: RoundTrip::check<std::pair<ReadAll, ExportProgress>>(value, length); break;
        case 8: RoundTrip::check<AttachmentWorkerState>(value, length); break;
        default: RoundTrip::check<std::pair<AttachmentMetadata, std::optional<Image>>>(value, length); break;
        }
    } catch (const MervantaError&) {
        // Expected: the bytes were not a valid value of that shape.
    }
    return 0;
}
