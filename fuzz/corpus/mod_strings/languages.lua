local shared = { ["Fuzz"] = "Fuzz", ["Text"] = "Text" }
function data()
	return {
		en = shared,
		de = { ["Fuzz"] = "Flaum", ["Text"] = "Text mit Umlaut \195\164" },
		fr = { },
	}
end
