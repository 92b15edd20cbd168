#pragma once

namespace localcore {

class Call;
class FunctionTable;

// Functions with ids from 60000 up that exist only for tests and benchmarks
// of the bindings; the product never calls them.
//  60001 sync echo, 60002 stream script, 60003 async echo,
//  60004 make handle, 60005 take handle, 60006 stream counter.
class TestFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void echo(Call& call);
    static void streamScript(Call& call);
    static void makeHandle(Call& call);
    static void takeHandle(Call& call);
    static void streamCounter(Call& call);
};

} // namespace localcore
