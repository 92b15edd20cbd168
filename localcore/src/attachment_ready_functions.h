#pragma once

namespace localcore {

class Call;
class FunctionTable;

// Operations of a stored attachment: 142 setPaused, 143 thumbnail.
class AttachmentReadyFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void setPaused(Call& call);
    static void thumbnail(Call& call);
};

} // namespace localcore
