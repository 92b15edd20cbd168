#pragma once

// The chat's selection sends files by mail through the mail feature's flow:
// the chat may not reach the mail feature, so the shell hands the flow over
// (done when the application library is loaded).

namespace mervanta {

void installChatMailFlow();

} // namespace mervanta
