-- The strings of the mods and the translation of their texts.
--
-- setStrings(modId, strings) keeps what a mod's "strings.lua" returns, a table
-- of languages, each a table from a text to its translation:
--     { en = { ["Bus"] = "Coach" }, de = { ["Bus"] = "Reisebus" } }
-- translate(modId, language, s) and translate2(...) give that mod's translation
-- of s in the language, or s itself when the mod has none.

local stringsByMod = {}

function setStrings(modId, strings)
	stringsByMod[modId] = strings
end

function translate(modId, language, s)
	local strings = stringsByMod[modId]
	local texts = type(strings) == "table" and strings[language]
	local text = type(texts) == "table" and texts[s]
	if type(text) == "string" then
		return text
	end
	return s
end

translate2 = translate
