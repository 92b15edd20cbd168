#pragma once

namespace localcore {

class Call;
class FunctionTable;

// A group's member-list snapshot: 81 Members.get (nothing past the end),
// 83 Members.length.
class MembersFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void get(Call& call);
    static void length(Call& call);
};

} // namespace localcore
