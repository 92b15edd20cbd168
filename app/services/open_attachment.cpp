/*
 * Checks the type, stages a copy and opens it, in that order, so a refused attachment never
 * reaches the disk.
 */
#include "app/services/open_attachment.h"

#include "app/utils/desktop_files.h"
#include "app/utils/launcher_types.h"
#include "app/services/open_file_error.h"
#include "app/utils/private_staging_folder.h"
#include "app/services/refused_attachment_type_error.h"

namespace mervanta {

QCoro::Task<void> openAttachmentExternally(QString name, QByteArray bytes)
{
    // The check gets the name and at most the first 4096 bytes; shorter content is passed whole.
    if (LauncherTypes::isExecutableOrLauncher(name, bytes.left(4096))) {
        throw RefusedAttachmentTypeError(name);
    }
    const QString path = PrivateStagingFolder::instance().stage(name, bytes);
    const DesktopFiles::OpenResult result = co_await DesktopFiles::instance().openFile(path);
    if (!result.succeeded()) {
        throw OpenFileError(result);
    }
}

} // namespace mervanta
