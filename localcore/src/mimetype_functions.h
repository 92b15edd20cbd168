#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The media type operations: 221 isAudio, 222 isImage, 224 isVideo,
// 225 main, 226 new, 227 sub, 228 toString. Words this core did not hand
// out fail with a core error.
class MimetypeFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void isAudio(Call& call);
    static void isImage(Call& call);
    static void isVideo(Call& call);
    static void main(Call& call);
    static void create(Call& call);
    static void sub(Call& call);
    static void toString(Call& call);
};

} // namespace localcore
