#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The session's attachment list: 215 Messaging.writeOnlyAttachmentList and
// the list's operations 130 export, 131 fileLength, 133 getById, 134 length,
// 136 readAll, 138 save, 139 saveBytes, 140 saveImage.
class AttachmentListFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void writeOnlyAttachmentList(Call& call);
    static void exportTo(Call& call);
    static void fileLength(Call& call);
    static void getById(Call& call);
    static void length(Call& call);
    static void readAll(Call& call);
    static void save(Call& call);
    static void saveBytes(Call& call);
    static void saveImage(Call& call);
};

} // namespace localcore
