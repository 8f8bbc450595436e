-- The schema of material parameters: for every key path of a material's "params"
-- table, the label the materials editor shows, the kind of value it holds and,
-- where it helps, its choices and range. The form of the entries is that of
-- "meta_metadata.lua".
--
-- The texture maps ("map_...") share the keys of a texture description, given
-- once for all of them with "*". "map_logo" has no entry: a texture that the tool
-- makes itself ("player-logo-array") is written as its bare name, not as a table.
function data()
	local operations = { "NO_OP", "MULTIPLICATION", "OVERLAY", "LINEAR_BURN" }
	local operationModes = { "TEXCOORD", "WORLD_XY", "NORMAL" }

	local params = {
		-- the keys of every texture map
		["*.type"] = { name = _("Texture type"), type = "STRING", values = { "TWOD", "CUBE_MAP", "TWOD_ARRAY" } },
		["*.fileName"] = { name = _("File"), type = "TEXTURE" },
		["*.magFilter"] = { name = _("Magnification filter"), type = "STRING", values = { "NEAREST", "LINEAR" } },
		["*.minFilter"] = {
			name = _("Minification filter"), type = "STRING", values = { "NEAREST", "LINEAR", "LINEAR_MIPMAP_LINEAR" },
		},
		["*.wrapS"] = { name = _("Wrap horizontally"), type = "STRING", values = { "REPEAT", "CLAMP_TO_EDGE" } },
		["*.wrapT"] = { name = _("Wrap vertically"), type = "STRING", values = { "REPEAT", "CLAMP_TO_EDGE" } },
		["*.mipmapAlphaScale"] = { name = _("Mipmap alpha scale (0: none)"), type = "FLOAT", min = 0 },
		["*.compressionAllowed"] = { name = _("Compression allowed"), type = "BOOLEAN" },
		["*.redGreen"] = { name = _("Red and green channels only"), type = "BOOLEAN" },
		["*.scaleDownAllowed"] = { name = _("Scale-down allowed"), type = "BOOLEAN" },

		["map_albedo"] = { name = _("Albedo map"), type = "TABLE" },
		["map_albedo_alpha"] = { name = _("Albedo and alpha map"), type = "TABLE" },
		["map_albedo_gloss"] = { name = _("Albedo and gloss map"), type = "TABLE" },
		["map_albedo_opacity"] = { name = _("Albedo and opacity map"), type = "TABLE" },
		["map_ao"] = { name = _("Ambient occlusion map"), type = "TABLE" },
		["map_cblend"] = { name = _("Colour blend map"), type = "TABLE" },
		["map_cblend_dirt_rust"] = { name = _("Colour blend, dirt and rust map"), type = "TABLE" },
		["map_color"] = { name = _("Colour map"), type = "TABLE" },
		["map_color_alpha"] = { name = _("Colour and alpha map"), type = "TABLE" },
		["map_color_reflect"] = { name = _("Colour and reflection map"), type = "TABLE" },
		["map_detail"] = { name = _("Detail map"), type = "TABLE" },
		["map_dirt"] = { name = _("Dirt map"), type = "TABLE" },
		["map_dirt_normal"] = { name = _("Dirt normal map"), type = "TABLE" },
		["map_emissive"] = { name = _("Emissive map"), type = "TABLE" },
		["map_env"] = { name = _("Environment map"), type = "TABLE" },
		["map_metal_gloss_ao"] = { name = _("Metal, gloss and ambient occlusion map"), type = "TABLE" },
		["map_normal"] = { name = _("Normal map"), type = "TABLE" },
		["map_op"] = { name = _("Operation map"), type = "TABLE" },
		["map_op_1"] = { name = _("First operation map"), type = "TABLE" },
		["map_op_2"] = { name = _("Second operation map"), type = "TABLE" },
		["map_rust"] = { name = _("Rust map"), type = "TABLE" },
		["map_rust_normal"] = { name = _("Rust normal map"), type = "TABLE" },

		["props"] = { name = _("Basic properties"), type = "TABLE" },
		["props.coeffs"] = { name = _("Coefficients"), type = "TABLE" },
		["props.coeffs.*"] = { name = _("Coefficient"), type = "FLOAT" },
		["two_sided"] = { name = _("Two-sidedness"), type = "TABLE" },
		["two_sided.twoSided"] = { name = _("Two-sided"), type = "BOOLEAN" },
		["two_sided.flipNormal"] = { name = _("Flip the back's normal"), type = "BOOLEAN" },
		["light_scale"] = { name = _("Light scale"), type = "TABLE" },
		["light_scale.lightScale"] = { name = _("Light scale"), type = "FLOAT", min = 0 },
		["alpha_scale"] = { name = _("Alpha scale"), type = "TABLE" },
		["alpha_scale.alphaScale"] = { name = _("Alpha scale"), type = "FLOAT", min = 0 },
		["alpha_scales"] = { name = _("Alpha scales (per billboard)"), type = "ARRAY" },
		["alpha_scales.*"] = { name = _("Alpha scale"), type = "TABLE" },
		["alpha_scales.*.alphaScale"] = { name = _("Alpha scale"), type = "FLOAT", min = 0 },
		["normal_scale"] = { name = _("Normal scale"), type = "TABLE" },
		["normal_scale.normalScale"] = { name = _("Normal scale"), type = "FLOAT", min = 0 },
		["alpha_test"] = { name = _("Alpha test"), type = "TABLE" },
		["alpha_test.preferAlphaToCoverage"] = { name = _("Prefer alpha to coverage"), type = "BOOLEAN" },
		["alpha_test.alphaThreshold"] = { name = _("Alpha threshold"), type = "FLOAT", min = 0, max = 1, step = 0.01 },
		["alpha_test.blend"] = { name = _("Blend"), type = "BOOLEAN" },
		["color_blend"] = { name = _("Colour blend"), type = "TABLE" },
		["color_blend.albedoScales"] = { name = _("Albedo scales"), type = "ARRAY" },
		["color_blend.albedoScales.*"] = { name = _("Albedo scale"), type = "FLOAT", min = 0, max = 1, step = 0.01 },
		["color_blend.colors"] = { name = _("Colours"), type = "ARRAY" },
		["color_blend.colors.*"] = { name = _("Colour"), type = "COLOR" },
		["dirt_rust"] = { name = _("Dirt and rust"), type = "TABLE" },
		["dirt_rust.dirtColor"] = { name = _("Dirt colour"), type = "COLOR" },
		["dirt_rust.rustColor"] = { name = _("Rust colour"), type = "COLOR" },
		["dirt_rust.dirtScale"] = { name = _("Dirt scale"), type = "FLOAT", min = 0 },
		["dirt_rust.rustScale"] = { name = _("Rust scale"), type = "FLOAT", min = 0 },
		["dirt_rust.dirtOpacity"] = { name = _("Dirt opacity"), type = "FLOAT", min = 0, max = 1, step = 0.01 },
		["dirt_rust.rustOpacity"] = { name = _("Rust opacity"), type = "FLOAT", min = 0, max = 1, step = 0.01 },
		["dirt_rust.age"] = { name = _("Age"), type = "FLOAT", min = 0, max = 1, step = 0.01 },
		["fade_out_range"] = { name = _("Fade-out range"), type = "TABLE" },
		["fade_out_range.fadeOutStartDist"] = { name = _("Start distance"), type = "FLOAT", min = 0 },
		["fade_out_range.fadeOutEndDist"] = { name = _("End distance"), type = "FLOAT", min = 0 },
		["fade_out_ranges"] = { name = _("Fade-out ranges (per billboard)"), type = "ARRAY" },
		["fade_out_ranges.*"] = { name = _("Fade-out range"), type = "TABLE" },
		["fade_out_ranges.*.fadeOutStartDist"] = { name = _("Start distance"), type = "FLOAT", min = 0 },
		["fade_out_ranges.*.fadeOutEndDist"] = { name = _("End distance"), type = "FLOAT", min = 0 },
		["polygon_offset"] = { name = _("Polygon offset"), type = "TABLE" },
		["polygon_offset.factor"] = { name = _("Factor"), type = "FLOAT" },
		["polygon_offset.units"] = { name = _("Units"), type = "FLOAT" },
		["polygon_offset.forceDepthWrite"] = { name = _("Force depth write"), type = "BOOLEAN" },
	}

	-- the three texture operations
	for i, key in ipairs({ "operation", "operation_1", "operation_2" }) do
		params[key] = { name = _("Texture operation"), type = "TABLE" }
		params[key .. ".op"] = { name = _("Operation"), type = "STRING", values = operations }
		params[key .. ".mode"] = { name = _("Coordinates"), type = "STRING", values = operationModes }
		params[key .. ".scale"] = { name = _("Scale"), type = "VECTOR2" }
		params[key .. ".opacity"] = { name = _("Opacity"), type = "FLOAT", min = 0, max = 1, step = 0.01 }
	end

	-- a billboard, alone or as an element of the per-billboard list
	for i, key in ipairs({ "billboard", "billboards.*" }) do
		params[key] = { name = _("Billboard"), type = "TABLE" }
		params[key .. ".dimension"] = { name = _("Size"), type = "VECTOR2" }
		params[key .. ".coordsOH"] = { name = _("Outline"), type = "TABLE" }
		params[key .. ".coordsOH.*"] = { name = _("Coordinate"), type = "FLOAT" }
		params[key .. ".heightOH"] = { name = _("Outline height"), type = "FLOAT" }
		params[key .. ".texCoords"] = { name = _("Texture coordinates (seven views)"), type = "TABLE" }
		params[key .. ".texCoords.*"] = { name = _("View"), type = "TABLE" }
		params[key .. ".texCoords.*.*"] = { name = _("Coordinate"), type = "FLOAT", min = 0, max = 1, step = 0.001 }
		params[key .. ".fadeInStartAngle"] = { name = _("Fade-in start angle (radians)"), type = "FLOAT" }
		params[key .. ".fadeInEndAngle"] = { name = _("Fade-in end angle (radians)"), type = "FLOAT" }
	end
	params["billboards"] = { name = _("Billboards"), type = "ARRAY" }

	return { params = params }
end
