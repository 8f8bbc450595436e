function data()
	return {
		info = {
			minorVersion = 0,
			severityAdd = "NONE",
			severityRemove = "NONE",
			name = _("Vehicle stage"),
			description = _("The stage on which the screenshot series photographs vehicles."),
			tags = { "Misc" },
			authors = {
				{ name = "Vandrelle", role = "CREATOR" },
			},
		},
	}
end
