function data()
	return {
		hiddenDirs = { "res/models/model/vehicle/tram/old/", "res/textures/old/" },
		hiddenFiles = { "res/config/sound_set/tram_old.lua" },
	}
end
