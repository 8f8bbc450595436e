function data()
	return {
		info = {
			minorVersion = 0,
			severityAdd = "WARNING",
			severityRemove = "CRITICAL",
			name = _("Tram pack"),
			description = _("Two trams of the interwar years, with new sounds."),
			tags = { "Tram", "Vehicle" },
			authors = {
				{ name = "Vandrelle", role = "CREATOR" },
			},
		},
	}
end
