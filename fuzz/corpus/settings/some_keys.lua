function data()
return {
	activeMods = { { "vandrelle_tram_pack_1", 1 }, { "classic_signs", -1 } },
	autosaveIntervalMinutes = 10,
	distanceUnit = "M",
	fullScreen = false,
	geometryQuality = 2,
	keycodes = {
		cameraZoomIn = 61,
		gameCycleSpeed = 9,
		gamePause = 1073741896,
		uiCloseAll = 127,
	},
	masterVolume = 0.75,
	moneyMode = "KMB",
	moneyPrefix = "$",
	mouseWheelSensitivity = 0.5,
	newGameMenuState = { hillyness = 1, map = "", scenario = "" },
	numSamples = 4,
	speedUnit = "KMH",
	uiscaling = 1.25,
	windowSize = { 1024, 768 },
}
end
