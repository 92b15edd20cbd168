#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The transfer workers and the progress hub: 194 Messaging.attachmentProgressHub,
// 208 Messaging.startDownloadAttachmentWorker, 209
// Messaging.startUploadAttachmentWorker, 23 AttachmentWorker.getStream and
// 18 AttachmentProgressHub.observe. Starting a worker picks up the
// transfers that an earlier session left unfinished.
class AttachmentWorkerFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void progressHub(Call& call);
    static void startDownloadWorker(Call& call);
    static void startUploadWorker(Call& call);
    static void getStream(Call& call);
    static void observe(Call& call);
};

} // namespace localcore
