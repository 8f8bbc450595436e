#pragma once
// Translation lookups over gettext message catalogues.
//
// Every user-visible text passes through one of the lookups. Each asks the
// catalogues of the active mods first, the last active mod first, and takes the
// first answer that differs from its input; otherwise it returns the answer of the
// game's own catalogues, which is the input itself when there is no translation
// (for GetTextPlural: singular when n is 1, else plural). Until GetTextInit runs no
// catalogue is loaded and every lookup returns its input.
//
// Catalogues follow the layout <messages path>/<language>/LC_MESSAGES/<domain>.mo;
// a mod's messages path is its folder followed by "res/strings". Set-up is
// single-threaded and must not overlap lookups on another thread.

#include <string>
#include <utility>
#include <vector>

// The translation of message in the default domain.
std::string GetText(const char* message);
// The translation of message in the second domain (the resource texts).
std::string GetTextRes(const char* message);
std::string GetTextRes(const std::string& message);
// The plural-aware translation for the count n.
std::string GetTextPlural(const char* singular, const char* plural, int n);
// The translation of message within context.
std::string GetTextWithContext(const char* context, const char* message);

// Loads the game's catalogues of the locale localeName from messagesPath, with
// domain as the default domain and resDomain behind GetTextRes. Errors of the
// locale library pass out unchanged.
void GetTextInit(const char* localeName, const char* messagesPath, const char* domain, const char* resDomain);

// Loads the catalogues of the mods whose folders (each ending in "/") are given in
// active order, first to last, with the locale name and domains of the last
// GetTextInit. A folder without "res/strings" adds nothing. Mod catalogues are set
// up once: a second set-up without GetTextClearMods in between is a failed assertion.
void GetTextInitModDirs(const std::vector<std::string>& modDirs);

// GetTextInitModDirs over the folders that the mod repository gives the active
// mods (each a name and version pair) through GetModDir.
template <class ModRepository>
void GetTextInitMods(const ModRepository& modRep, const std::vector<std::pair<std::string, int>>& mods) {
  std::vector<std::string> modDirs;
  modDirs.reserve(mods.size());
  for (const std::pair<std::string, int>& mod : mods) modDirs.push_back(modRep.GetModDir(mod));
  GetTextInitModDirs(modDirs);
}

// Drops the mods' catalogues.
void GetTextClearMods();
