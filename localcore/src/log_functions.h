#pragma once

namespace localcore {

class Call;
class FunctionTable;

// 192 log: the application's event lines, appended to the core's log file.
class LogFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void log(Call& call);
};

} // namespace localcore
