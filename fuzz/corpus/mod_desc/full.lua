function data()
	return {
		info = {
			minorVersion = 3,
			severityAdd = "NONE",
			severityRemove = "WARNING",
			name = _("Harbour cranes"),
			description = _("Three cranes for the [b]harbour[/b]."),
			tags = { "Station", "Harbour" },
			visible = true,
			authors = {
				{ name = "Vandrelle", role = "CREATOR", text = "models", steamProfile = "", tfnetId = 12 },
				{ name = "B. Tester", role = "TESTER" },
			},
			dependencies = { "vandrelle_tram_pack_1" },
			url = "",
		},
		categories = { { key = "era", name = _("Era") }, { key = "kind", name = _("Kind") } },
		options = { colour = { { "blue", _("Blue") }, { "grey", _("Grey") } } },
	}
end
