/*
 * Connects the numbered calls of the settings API to the catalog and the store. A caller first
 * gets a key number from newKey(), then has withValue() check a value and pack it into bytes, and
 * finally passes such pairs to write(); read() opens a live stream for one key.
 */
#include "settings_functions.h"

#include "call.h"
#include "call_error.h"
#include "command_stream.h"
#include "core_objects.h"
#include "function_table.h"
#include "settings_store.h"

namespace localcore {

void SettingsFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::SettingsStorage_read, &SettingsFunctions::read},
        {fn::SettingsStorage_write, &SettingsFunctions::write, true},
        {fn::SettingKey_new, &SettingsFunctions::newKey},
        {fn::SettingKey_withValue, &SettingsFunctions::withValue},
    });
}

void SettingsFunctions::read(Call& call)
{
    std::shared_ptr<Session> session = SettingsStorageObject::readState(call);
    const uint32_t key = call.args().readU32();
    // The key is not checked here; follow() reports an unknown one on the stream.
    SettingsStore::follow(*session, key, call.sink());
}

void SettingsFunctions::write(Call& call)
{
    std::shared_ptr<Session> session = SettingsStorageObject::readState(call);
    ByteReader& args = call.args();
    const size_t count = args.readListCount(8);
    std::vector<SettingsStore::Operation> operations;
    operations.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t key = args.readU32();
        operations.emplace_back(key, args.readBytes());
    }
    // The arguments are fully read before this point, and the work owns copies of the session
    // pointer and the operations, so it does not depend on the call's argument reader. The check
    // for an open session sits inside so that its failure arises where the stream's work runs.
    CommandStream::run(call, [session, operations] {
        session->requireOpen();
        SettingsStore::write(*session, operations);
    });
}

void SettingsFunctions::newKey(Call& call)
{
    const std::string name = call.args().readText();
    const std::optional<uint32_t> id = SettingCatalog::idOf(name);
    if (!id)
        throw CallError::coreError("\"" + name + "\" is no key of the settings store");
    call.result().writeU32(*id);
}

void SettingsFunctions::withValue(Call& call)
{
    const uint32_t key = call.args().readU32();
    const SettingData value = SettingData::read(call.args());
    const SettingCatalog::Entry* entry = SettingCatalog::entry(key);
    ByteWriter& result = call.result();
    // An unknown key or a value of the wrong kind is an ordinary empty answer here, whereas
    // newKey() throws for an unknown name.
    if (!entry || !SettingCatalog::accepts(*entry, value)) {
        result.writeOptionPresent(false);
        return;
    }
    result.writeOptionPresent(true);
    result.writeU32(key);
    result.writeBytes(value.encode());
}

} // namespace localcore
