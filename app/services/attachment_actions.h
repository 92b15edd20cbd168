#pragma once

#include "api/attachments/attachment.h"
#include "app/utils/export_paths.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mervanta {

// What the export sheet shows: the export running, its success (with the
// file, when one, and its folder) or failure; dismissed hides it.
enum class ExportSheet { exporting, success, failure, dismissed };

// The export and share flows as the features call them. The shell puts the
// main window's flows in place at start-up; until then every call does
// nothing. Each flow reports its own outcome.
class AttachmentActions {
public:
    struct Flows {
        // One attachment: opened afterwards (never a type that can run
        // code), or named on the success sheet; `tooBig` asks with the
        // warning for files too big for the viewers.
        std::function<QCoro::Task<void>(Attachment::Stored, bool openAfterwards, bool tooBig)> exportOne;
        std::function<QCoro::Task<void>(Attachment::Stored)> shareOne;
        std::function<QCoro::Task<void>(QList<QUuid>)> exportMany;
        std::function<QCoro::Task<void>(QList<QUuid>)> shareMany;
        // The export questions for a file a feature writes itself: the
        // short warning (unless the user turned it off), then the
        // preferred folder or the folder picker. Nothing when the user
        // stopped.
        std::function<QCoro::Task<std::optional<ExportDestination>>()> askDestination;
        // Decrypted bytes opened with the default program after the export
        // warning, from the private staging folder; a type that can run code
        // is refused.
        std::function<QCoro::Task<void>(QString name, QByteArray bytes)> openExternally;
        // The same questions for a feature's own export: with `tooBig` the
        // warning for files too big for the viewers instead of the short
        // one; with `pickFolder` the folder picker even when a folder is
        // stored.
        std::function<QCoro::Task<std::optional<ExportDestination>>(bool tooBig, bool pickFolder)> chooseDestination;
        // Shows the export sheet for a feature's own export.
        std::function<void(ExportSheet sheet, QString path, QString folder)> showSheet;
    };

    static void setFlows(Flows flows) { flowsSlot() = std::move(flows); }
    static const Flows& flows() { return flowsSlot(); }

    static QCoro::Task<void> exportOne(Attachment::Stored attachment, bool openAfterwards, bool tooBig)
    {
        if (flows().exportOne)
            co_await flows().exportOne(std::move(attachment), openAfterwards, tooBig);
    }
    static QCoro::Task<void> shareOne(Attachment::Stored attachment)
    {
        if (flows().shareOne)
            co_await flows().shareOne(std::move(attachment));
    }
    static QCoro::Task<void> exportMany(QList<QUuid> ids)
    {
        if (flows().exportMany)
            co_await flows().exportMany(std::move(ids));
    }
    static QCoro::Task<void> shareMany(QList<QUuid> ids)
    {
        if (flows().shareMany)
            co_await flows().shareMany(std::move(ids));
    }

    // Nothing also while no window carries out the flows.
    static QCoro::Task<std::optional<ExportDestination>> askDestination()
    {
        if (!flows().askDestination)
            co_return std::nullopt;
        std::optional<ExportDestination> destination = co_await flows().askDestination();
        co_return destination;
    }

    static QCoro::Task<void> openExternally(QString name, QByteArray bytes)
    {
        if (flows().openExternally)
            co_await flows().openExternally(std::move(name), std::move(bytes));
    }

    // Nothing also while no window carries out the flows.
    static QCoro::Task<std::optional<ExportDestination>> chooseDestination(bool tooBig, bool pickFolder)
    {
        if (!flows().chooseDestination)
            co_return std::nullopt;
        std::optional<ExportDestination> destination = co_await flows().chooseDestination(tooBig, pickFolder);
        co_return destination;
    }

    static void showSheet(ExportSheet sheet, const QString& path = {}, const QString& folder = {})
    {
        if (flows().showSheet)
            flows().showSheet(sheet, path, folder);
    }

private:
    static Flows& flowsSlot()
    {
        static Flows flows;
        return flows;
    }
};

} // namespace mervanta
