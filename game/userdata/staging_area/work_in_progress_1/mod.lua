function data()
	return {
		info = {
			severityAdd = "NONE",
			severityRemove = "NONE",
			name = _("Work in progress"),
			description = _("A model being made, not yet published."),
			tags = { "Misc" },
		},
	}
end
