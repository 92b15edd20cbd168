#pragma once

namespace localcore {

class Call;
class FunctionTable;

// 183 Conversation.sendAttachment: the attachment's id and media facts go
// into the conversation as the user's item; the peer downloads the bytes
// from the service by that id (AttachmentList.getById), also while the
// upload is still running.
class AttachmentSendFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void sendAttachment(Call& call);
};

} // namespace localcore
