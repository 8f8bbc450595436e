function data()
	return {
		info = {
			minorVersion = 2,
			severityAdd = "WARNING",
			severityRemove = "CRITICAL",
			name = _("Tram pack"),
			description = _("Two trams of the interwar years."),
			tags = { "Tram", "Vehicle" },
			authors = {
				{ name = "Vandrelle", role = "CREATOR" },
				{ name = "A. Tester", role = "TESTER" },
			},
		},
		categories = {
			{ key = "era", name = _("Era") },
		},
		options = {
			livery = { { "red", _("Red") }, { "cream", _("Cream") } },
		},
	}
end
