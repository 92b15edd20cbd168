#pragma once

#include "attachment_handle.h"
#include "session.h"
#include "state_object.h"

namespace localcore {

// The handle objects of the attachment operations.
using AttachmentListObject = StateObject<HandleType::AttachmentList, Session>;
using AttachmentReadyObject = StateObject<HandleType::AttachmentReady, AttachmentHandle>;
using AttachmentWorkerObject = StateObject<HandleType::AttachmentWorker, AttachmentWorkerHandle>;
using AttachmentProgressHubObject = StateObject<HandleType::AttachmentProgressHub, Session>;

} // namespace localcore
