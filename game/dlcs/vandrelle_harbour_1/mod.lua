function data()
	return {
		info = {
			severityAdd = "NONE",
			severityRemove = "CRITICAL",
			name = _("Harbour"),
			description = _("Quays, cranes and a ferry."),
			tags = { "Ship", "Station" },
		},
	}
end
