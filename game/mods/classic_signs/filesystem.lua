function data()
	return {
		hiddenFiles = { "res/textures/ui/signs_modern.tga" },
	}
end
