/*
 * Reads and writes the options as numbers under one settings key. read() brings each value down to
 * 0 or 1, while write() stores the fields as they stand.
 */
#include "billframe/editor/EditorOptions.h"

#include "platform/settings/SettingsStore.h"

namespace {

// Text that is not a number reads as 0, which differs from an absent value: AfterSaveNew then
// becomes 0, not its default of 1.
int stored(const QString& key, const char* name, const char* fallback)
{
    return settings::SettingsStore::getSetting(key, key, QLatin1String(name), QLatin1String(fallback)).toInt();
}

void store(const QString& key, const char* name, int value)
{
    settings::SettingsStore::saveSetting(key, key, QLatin1String(name), QString::number(value));
}

} // namespace

EditorOptions EditorOptions::read(const QString& settingsKey)
{
    EditorOptions o;
    o.AfterSaveNew = stored(settingsKey, "AfterSaveNew", "1") == 0 ? 0 : 1;
    o.CopyHeader = stored(settingsKey, "CopyHeader", "0") == 1 ? 1 : 0;
    o.CopyEntry = stored(settingsKey, "CopyEntry", "0") == 1 ? 1 : 0;
    o.ItemNotice = stored(settingsKey, "ItemNotice", "0") == 1 ? 1 : 0;
    return o;
}

void EditorOptions::write(const QString& settingsKey) const
{
    store(settingsKey, "AfterSaveNew", AfterSaveNew);
    store(settingsKey, "CopyHeader", CopyHeader);
    store(settingsKey, "CopyEntry", CopyEntry);
    store(settingsKey, "ItemNotice", ItemNotice);
}
