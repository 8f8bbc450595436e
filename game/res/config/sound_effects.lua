-- UI sound effects: effect name -> sound files below res/audio/effects/.
-- The UI picks one file of the list at random each time the effect plays.
function data()
	return {
		click = { "click.wav" },
	}
end
