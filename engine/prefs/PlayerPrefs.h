// The process's preferences: a static facade over the store the application binds at start-up,
// the key-value API the game's code is written against. With no store bound, calls go to an
// in-memory store of its own, so code that runs before start-up or in a test still works.
// Main thread only.
#pragma once

#include "engine/prefs/PreferenceStore.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    // The value stored under key, or defaultValue when the key is absent.
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    // Stores value under key; it survives a crash of the game from here on.
    static void SetInt(std::string_view key, std::int32_t value);
    // True when a value is stored under key.
    static bool HasKey(std::string_view key);
    // Removes key and its value.
    static void DeleteKey(std::string_view key);
    // Removes every key.
    static void DeleteAll();
    // Makes every write so far durable on the medium.
    static void Flush();

    // Sends later calls to store (nullptr: back to the built-in in-memory store) and returns the
    // store bound before. WARNING: the caller keeps store alive until it is unbound.
    static PreferenceStore* Use(PreferenceStore* store);
    // The store calls go to now.
    static PreferenceStore& Current();
};

// Binds a store for its own lifetime, then restores whatever was bound before; for tests and
// for the application's start-up. The default constructor binds a fresh in-memory store it owns.
class ScopedPlayerPrefs {
public:
    ScopedPlayerPrefs();
    explicit ScopedPlayerPrefs(PreferenceStore& store);
    ~ScopedPlayerPrefs();
    ScopedPlayerPrefs(const ScopedPlayerPrefs&) = delete;
    ScopedPlayerPrefs& operator=(const ScopedPlayerPrefs&) = delete;

    PreferenceStore& store() const { return *store_; }

private:
    std::unique_ptr<PreferenceStore> owned_;
    PreferenceStore* store_;
    PreferenceStore* previous_;
};

}  // namespace engine
