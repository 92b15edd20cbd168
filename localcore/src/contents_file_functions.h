#pragma once

#include <functional>
#include <memory>

namespace localcore {

class Call;
class ContentsFile;
class FunctionTable;

// The operations of a contents file (EmailFile): 55 appendPart,
// 56 appendPartBytes, 57 exportPart, 58 parts, 59 readPart, 60 removePart,
// 61 replacePart0Bytes. Each answers one item; a refused operation is the
// result's error variant, an ended session a core error.
class ContentsFileFunctions {
public:
    static void registerIn(FunctionTable& table);

    // Answers the stream with an optional EmailFile handle: the file that
    // `open` gives on the stream's queue, absent when it gives none.
    static void answerContents(Call& call, std::function<std::shared_ptr<ContentsFile>()> open);

private:
    static void appendPart(Call& call);
    static void appendPartBytes(Call& call);
    static void exportPart(Call& call);
    static void parts(Call& call);
    static void readPart(Call& call);
    static void removePart(Call& call);
    static void replacePart0Bytes(Call& call);
};

} // namespace localcore
