/*
 * Keeps one locale for the game's catalogues and a list of locales for the mods, and runs every
 * lookup over the list before falling back on the game's. The single-message lookups pass their
 * Boost.Locale call as a lambda to one shared search; the plural lookup has its own loop because
 * it compares with two inputs. GetTextInit stores the locale name and domains that the mod set-up
 * reads again, so it has to run first.
 */
#include "lib/core/intl.h"

#include "lib/core/assert.h"

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include <filesystem>
#include <locale>
#include <system_error>

namespace {

std::string g_localeName;
std::string g_messagesDomain;
std::string g_resMessagesDomain;
std::locale g_locale;                   // the global locale at start-up: no catalogues
std::vector<std::locale> g_modLocales;  // the last active mod first

// The first answer of a mod catalogue that differs from input, else the game's answer.
template <class Lookup>
std::string Translate(const std::string& input, const Lookup& lookup) {
  for (const std::locale& modLocale : g_modLocales) {
    std::string answer = lookup(modLocale);
    // Boost.Locale hands back the input when a catalogue lacks the message, so equality means no
    // translation here. A mod entry equal to its input is passed over too.
    if (answer != input) return answer;
  }
  return lookup(g_locale);
}

// A locale named g_localeName with the catalogues of both domains under messagesPath.
std::locale GenerateLocale(const std::string& messagesPath) {
  boost::locale::generator generator;
  generator.add_messages_domain(g_messagesDomain);  // the first domain is the default
  generator.add_messages_domain(g_resMessagesDomain);
  generator.add_messages_path(messagesPath);
  return generator(g_localeName);
}

}  // namespace

std::string GetText(const char* message) {
  return Translate(message, [&](const std::locale& locale) { return boost::locale::gettext(message, locale); });
}

std::string GetTextRes(const char* message) {
  return Translate(message, [&](const std::locale& locale) {
    return boost::locale::dgettext(g_resMessagesDomain.c_str(), message, locale);
  });
}

std::string GetTextRes(const std::string& message) { return GetTextRes(message.c_str()); }

std::string GetTextPlural(const char* singular, const char* plural, int n) {
  for (const std::locale& modLocale : g_modLocales) {
    std::string answer = boost::locale::ngettext(singular, plural, n, modLocale);
    // A missing entry gives either form depending on n, so both count as no translation.
    if (answer != singular && answer != plural) return answer;
  }
  return boost::locale::ngettext(singular, plural, n, g_locale);
}

std::string GetTextWithContext(const char* context, const char* message) {
  return Translate(message,
                   [&](const std::locale& locale) { return boost::locale::pgettext(context, message, locale); });
}

void GetTextInit(const char* localeName, const char* messagesPath, const char* domain, const char* resDomain) {
  g_localeName = localeName;
  g_messagesDomain = domain;
  g_resMessagesDomain = resDomain;
  // Must follow the assignments above, which GenerateLocale reads. Mod locales loaded earlier keep
  // their old language.
  g_locale = GenerateLocale(messagesPath);
}

void GetTextInitModDirs(const std::vector<std::string>& modDirs) {
  VANDRELLE_ASSERT(g_modLocales.empty());
  // Reversed because Translate takes the first hit: folders A, B are stored as B, A.
  for (auto modDir = modDirs.rbegin(); modDir != modDirs.rend(); ++modDir) {
    const std::string messagesPath = *modDir + "res/strings";
    std::error_code error;
    // With the error_code overload a failed check counts as absent instead of throwing.
    if (std::filesystem::exists(messagesPath, error)) g_modLocales.push_back(GenerateLocale(messagesPath));
  }
}

void GetTextClearMods() { g_modLocales.clear(); }
