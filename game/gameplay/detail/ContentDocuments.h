// The readers of the four game-content documents, one file each (TownDocument.cpp,
// HeroesDocument.cpp, VehiclesDocument.cpp, LevelsDocument.cpp with CutSceneReader.cpp), called
// by ParseGameContent in this order. Each fills its part of the content and reports every fault
// as LevelContent.h says, with that part's fallback.
#pragma once

#include "engine/json/CheckedJson.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/detail/ContentReader.h"

#include <nlohmann/json_fwd.hpp>

namespace game::detail {

void ParseTown(engine::JsonReport& report, const nlohmann::json& doc, TownData& town);

// The built-in look of hero `index` (unusable), worn when its entry is missing or bad.
HeroData DefaultHero(int index);
// Sizes content.heroes by the document's list.
void ParseHeroes(engine::JsonReport& report, const nlohmann::json& doc, GameContent& content);

// The built-in plain car (unusable): a hero's index, or -1 for the ambulance.
VehicleData DefaultVehicle(int index);
// Fills content.vehicles, already one default per hero.
void ParseVehicles(engine::JsonReport& report, const nlohmann::json& doc, GameContent& content);

// The cut scene `level[key]` of a level whose cut scene lasts `length` seconds; false after the
// entry's fault, with `out` untouched.
bool ReadCutScene(ContentEntry& e, const nlohmann::json& level, const char* key, float length, CutSceneData& out);
// `town` is nullptr when town.json could not be read (drop sites are then not checked).
// Sizes content.levels by the document's list.
void ParseLevels(engine::JsonReport& report, const nlohmann::json& doc, const TownData* town, GameContent& content);

}  // namespace game::detail
