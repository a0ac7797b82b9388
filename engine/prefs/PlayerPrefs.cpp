/*
 * Forwards each preference call to the store bound at that moment, so a rebinding takes effect
 * from the next call.
 */
#include "engine/prefs/PlayerPrefs.h"

namespace engine {
namespace {

PreferenceStore* g_bound = nullptr;

// Created on first use; its values outlast later bindings.
PreferenceStore& BuiltInStore() {
    static PreferenceStore store;
    return store;
}

}  // namespace

PreferenceStore& PlayerPrefs::Current() { return g_bound ? *g_bound : BuiltInStore(); }

PreferenceStore* PlayerPrefs::Use(PreferenceStore* store) {
    PreferenceStore* previous = g_bound;
    g_bound = store;
    return previous;
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Current().GetInt(key, defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Current().SetInt(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return Current().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Current().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Current().DeleteAll(); }
void PlayerPrefs::Flush() { Current().Flush(); }

// Declaration order matters: owned_ must hold the store before store_ and Use take its address.
ScopedPlayerPrefs::ScopedPlayerPrefs()
    : owned_(std::make_unique<PreferenceStore>()),
      store_(owned_.get()),
      previous_(PlayerPrefs::Use(store_)) {}

ScopedPlayerPrefs::ScopedPlayerPrefs(PreferenceStore& store)
    : store_(&store), previous_(PlayerPrefs::Use(store_)) {}

// Unbinds before owned_ is destroyed. Nested scopes must end in reverse order, as each restores
// the binding it found.
ScopedPlayerPrefs::~ScopedPlayerPrefs() { PlayerPrefs::Use(previous_); }

}  // namespace engine
