#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The settings store: 115 SettingsStorage.read (live), 117
// SettingsStorage.write (one Done per list; writes run in the order they
// were dispatched), 232 SettingKey.new, 233 SettingKey.withValue.
class SettingsFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void read(Call& call);
    static void write(Call& call);
    static void newKey(Call& call);
    static void withValue(Call& call);
};

} // namespace localcore
