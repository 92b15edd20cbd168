#include "open_attachment.h"

#include "desktop_files.h"
#include "launcher_types.h"
#include "open_file_error.h"
#include "private_staging_folder.h"
#include "refused_attachment_type_error.h"

namespace mervanta {

QCoro::Task<void> openAttachmentExternally(QString name, QByteArray bytes)
{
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
