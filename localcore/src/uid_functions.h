#pragma once

namespace localcore {

class Call;
class FunctionTable;

// Identifiers in text: 235 Uid.parse (the hyphenated form in either case,
// nothing for any other text), 236 Uid.toString (lower case).
class UidFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void parse(Call& call);
    static void toString(Call& call);
};

} // namespace localcore
