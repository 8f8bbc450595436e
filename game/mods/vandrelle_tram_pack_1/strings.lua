function data()
	return {
		en = {
			["Tram pack"] = "Tram pack",
		},
	}
end
