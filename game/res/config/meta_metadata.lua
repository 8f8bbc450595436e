-- The schema of model metadata: for every key path of a model's metadata section,
-- the label the metadata editor shows, the kind of value it holds and, where it
-- helps, its choices and range.
--
-- Keys are key paths joined by "."; "*" stands for any element (a list index or a
-- name). A pattern applies only to key paths of exactly its length, and patterns
-- must not overlap. Entry: name (label), type (ARRAY BOOLEAN COLOR FLOAT INTEGER
-- MAP MESH MESHID STRING TABLE TEXTURE TRANSF VECTOR2 VECTOR3), values (the choices
-- of a STRING), min, max and step (a number with both bounds gets a slider).
--
-- The metadata editor offers to add and delete the elements of an ARRAY or MAP,
-- so a value of a fixed shape (a lane node of position, tangent and width) is a
-- TABLE with an entry per position.
--
-- MESH and MESHID values name a node of a level of detail, so they live only inside
-- the per-level "configs" lists of the vehicle records: the level is the second
-- list index counted from the end of the key path.
function data()
	local carriers = { "ROAD", "RAIL", "TRAM", "AIR", "WATER" }

	local metadata = {
		-- description
		["description"] = { name = _("Description"), type = "TABLE" },
		["description.name"] = { name = _("Name"), type = "STRING" },
		["description.description"] = { name = _("Description text"), type = "STRING" },
		["description.icon"] = { name = _("Icon"), type = "TEXTURE" },
		["description.smallIcon"] = { name = _("Small icon"), type = "TEXTURE" },
		["description.icon20"] = { name = _("Icon (20 px)"), type = "TEXTURE" },

		-- availability, cost, maintenance
		["availability"] = { name = _("Availability"), type = "TABLE" },
		["availability.yearFrom"] = { name = _("Available from (year, 0: always)"), type = "INTEGER", min = 0, step = 1 },
		["availability.yearTo"] = { name = _("Available until (year, 0: always)"), type = "INTEGER", min = 0, step = 1 },
		["cost"] = { name = _("Cost"), type = "TABLE" },
		["cost.price"] = { name = _("Price"), type = "INTEGER", min = 0, step = 1000 },
		["maintenance"] = { name = _("Maintenance"), type = "TABLE" },
		["maintenance.runningCosts"] = { name = _("Running costs per year"), type = "INTEGER", min = 0, step = 100 },
		["maintenance.lifespan"] = { name = _("Lifespan (years)"), type = "INTEGER", min = 0, max = 100, step = 1 },

		-- category, colours, cameras
		["category"] = { name = _("Category"), type = "TABLE" },
		["category.categories"] = { name = _("Categories"), type = "ARRAY" },
		["category.categories.*"] = { name = _("Category"), type = "STRING" },
		["colorConfig"] = { name = _("Colour configurations"), type = "TABLE" },
		["colorConfig.configs"] = { name = _("Configurations"), type = "ARRAY" },
		["colorConfig.configs.*"] = { name = _("Colours"), type = "ARRAY" },
		["colorConfig.configs.*.*"] = { name = _("Colour"), type = "COLOR" },
		["cameraConfig"] = { name = _("Cameras"), type = "TABLE" },
		["cameraConfig.positions"] = { name = _("Positions"), type = "ARRAY" },
		["cameraConfig.positions.*"] = { name = _("Camera"), type = "TABLE" },
		["cameraConfig.positions.*.group"] = { name = _("Group"), type = "INTEGER", min = 0, step = 1 },
		["cameraConfig.positions.*.transf"] = { name = _("Transformation"), type = "TRANSF" },
		["cameraConfig.positions.*.fov"] = { name = _("Field of view (degrees)"), type = "FLOAT", min = 10, max = 120, step = 1 },

		-- transport vehicle
		["transportVehicle"] = { name = _("Transport vehicle"), type = "TABLE" },
		["transportVehicle.carrier"] = { name = _("Carrier"), type = "STRING", values = carriers },
		["transportVehicle.compartments"] = { name = _("Compartments"), type = "ARRAY" },
		["transportVehicle.compartments.*"] = { name = _("Load configurations"), type = "ARRAY" },
		["transportVehicle.compartments.*.*"] = { name = _("Cargo entries"), type = "ARRAY" },
		["transportVehicle.compartments.*.*.*"] = { name = _("Cargo entry"), type = "TABLE" },
		["transportVehicle.compartments.*.*.*.type"] = { name = _("Cargo type"), type = "STRING" },
		["transportVehicle.compartments.*.*.*.capacity"] = { name = _("Capacity"), type = "INTEGER", min = 0, step = 4 },
		["transportVehicle.compartments.*.*.*.loadIndicators"] = { name = _("Load indicators"), type = "ARRAY" },
		["transportVehicle.compartments.*.*.*.loadIndicators.*"] = { name = _("Load indicator"), type = "TABLE" },
		["transportVehicle.compartments.*.*.*.loadIndicators.*.type"] = {
			name = _("Indicator type"), type = "STRING", values = { "NONE", "LEVEL", "DISCRETE" },
		},
		["transportVehicle.compartments.*.*.*.loadIndicators.*.params"] = { name = _("Parameters"), type = "TABLE" },
		["transportVehicle.compartments.*.*.*.loadIndicators.*.params.id"] = { name = _("Node"), type = "INTEGER", min = -1, step = 1 },
		["transportVehicle.compartments.*.*.*.loadIndicators.*.params.maxHeight"] = { name = _("Maximum height"), type = "FLOAT" },
		["transportVehicle.compartments.*.*.*.loadIndicators.*.params.items"] = { name = _("Items"), type = "ARRAY" },
		["transportVehicle.compartments.*.*.*.loadIndicators.*.params.items.*"] = { name = _("Node"), type = "INTEGER", min = 0, step = 1 },
		["transportVehicle.compartments.*.*.*.loadIndicators.*.params.levels"] = { name = _("Levels"), type = "ARRAY" },
		["transportVehicle.compartments.*.*.*.loadIndicators.*.params.levels.*"] = { name = _("Level"), type = "ARRAY" },
		["transportVehicle.compartments.*.*.*.loadIndicators.*.params.levels.*.*"] = { name = _("Node"), type = "INTEGER", min = 0, step = 1 },
		["transportVehicle.loadSpeed"] = { name = _("Load speed"), type = "FLOAT", min = 0 },
		["transportVehicle.multipleUnitOnly"] = { name = _("Multiple unit only"), type = "BOOLEAN" },
		["transportVehicle.reversible"] = { name = _("Reversible"), type = "BOOLEAN" },
		["transportVehicle.seats"] = { name = _("Seats"), type = "ARRAY" },
		["transportVehicle.seats.*"] = { name = _("Seat"), type = "TABLE" },
		["transportVehicle.seats.*.group"] = { name = _("Group"), type = "INTEGER", min = 0, step = 1 },
		["transportVehicle.seats.*.transf"] = { name = _("Transformation"), type = "TRANSF" },
		["transportVehicle.seats.*.standing"] = { name = _("Standing"), type = "BOOLEAN" },
		["transportVehicle.seats.*.crew"] = { name = _("Crew"), type = "BOOLEAN" },
		["transportVehicle.seats.*.forward"] = { name = _("Facing forward"), type = "BOOLEAN" },
		["transportVehicle.crewModels"] = { name = _("Crew models"), type = "ARRAY" },
		["transportVehicle.crewModels.*"] = { name = _("Model"), type = "STRING" },

		-- road vehicle
		["roadVehicle"] = { name = _("Road vehicle"), type = "TABLE" },
		["roadVehicle.topSpeed"] = { name = _("Top speed (m/s)"), type = "FLOAT", min = 0 },
		["roadVehicle.weight"] = { name = _("Weight (t)"), type = "FLOAT", min = 0 },
		["roadVehicle.power"] = { name = _("Power (kW)"), type = "FLOAT", min = 0 },
		["roadVehicle.tractiveEffort"] = { name = _("Tractive effort (kN)"), type = "FLOAT", min = 0 },

		-- rail vehicle
		["railVehicle"] = { name = _("Rail vehicle"), type = "TABLE" },
		["railVehicle.topSpeed"] = { name = _("Top speed (m/s)"), type = "FLOAT", min = 0 },
		["railVehicle.weight"] = { name = _("Weight (t)"), type = "FLOAT", min = 0 },
		["railVehicle.engines"] = { name = _("Engines"), type = "ARRAY" },
		["railVehicle.engines.*"] = { name = _("Engine"), type = "TABLE" },
		["railVehicle.engines.*.type"] = { name = _("Engine type"), type = "STRING", values = { "HORSE", "STEAM", "ELECTRIC", "DIESEL" } },
		["railVehicle.engines.*.power"] = { name = _("Power (kW)"), type = "FLOAT", min = 0 },
		["railVehicle.engines.*.tractiveEffort"] = { name = _("Tractive effort (kN)"), type = "FLOAT", min = 0 },

		-- air vehicle
		["airVehicle"] = { name = _("Aircraft"), type = "TABLE" },
		["airVehicle.weight"] = { name = _("Weight (t)"), type = "FLOAT", min = 0 },
		["airVehicle.maxPayload"] = { name = _("Maximum payload (t)"), type = "FLOAT", min = 0 },
		["airVehicle.maxTakeOffWeight"] = { name = _("Maximum take-off weight (t)"), type = "FLOAT", min = 0 },
		["airVehicle.maxThrust"] = { name = _("Maximum thrust (kN)"), type = "FLOAT", min = 0 },
		["airVehicle.idleThrust"] = { name = _("Idle thrust (kN)"), type = "FLOAT", min = 0 },
		["airVehicle.timeToFullThrust"] = { name = _("Time to full thrust (s)"), type = "FLOAT", min = 0 },
		["airVehicle.wingArea"] = { name = _("Wing area (square metres)"), type = "FLOAT", min = 0 },
		["airVehicle.topSpeed"] = { name = _("Top speed (m/s)"), type = "FLOAT", min = 0 },
		["airVehicle.configs.*.steeringParts"] = { name = _("Steering parts"), type = "ARRAY" },
		["airVehicle.configs.*.steeringParts.*"] = { name = _("Node"), type = "MESHID" },

		-- water vehicle
		["waterVehicle"] = { name = _("Ship"), type = "TABLE" },
		["waterVehicle.topSpeed"] = { name = _("Top speed (m/s)"), type = "FLOAT", min = 0 },
		["waterVehicle.weight"] = { name = _("Weight (t)"), type = "FLOAT", min = 0 },
		["waterVehicle.availPower"] = { name = _("Available power (kW)"), type = "FLOAT", min = 0 },
		["waterVehicle.maxRpm"] = { name = _("Maximum revolutions per minute"), type = "FLOAT", min = 0 },
		["waterVehicle.area"] = { name = _("Area (square metres)"), type = "FLOAT", min = 0 },
		["waterVehicle.configs.*.pendulumParts"] = { name = _("Pendulum parts"), type = "ARRAY" },
		["waterVehicle.configs.*.pendulumParts.*"] = { name = _("Pendulum"), type = "TABLE" },
		["waterVehicle.configs.*.pendulumParts.*.rodId"] = { name = _("Rod node (-1: none)"), type = "MESHID" },
		["waterVehicle.configs.*.pendulumParts.*.bobId"] = { name = _("Bob node (-1: none)"), type = "MESHID" },
		["waterVehicle.configs.*.pendulumParts.*.rodLength"] = { name = _("Rod length"), type = "FLOAT", min = 0 },
		["waterVehicle.configs.*.pendulumParts.*.bobMass"] = { name = _("Bob mass"), type = "FLOAT", min = 0 },
		["waterVehicle.configs.*.pendulumParts.*.maxAngle"] = { name = _("Maximum angle"), type = "FLOAT" },
		["waterVehicle.configs.*.pendulumParts.*.singleRod"] = { name = _("Single rod"), type = "BOOLEAN" },

		-- vehicles without data of their own
		["car"] = { name = _("Car"), type = "TABLE" },
		["rock"] = { name = _("Rock"), type = "TABLE" },

		-- persons, trees, particles, sounds
		["person"] = { name = _("Person"), type = "TABLE" },
		["person.gender"] = { name = _("Gender"), type = "STRING", values = { "FEMALE", "MALE" } },
		["person.drivingLicenses"] = { name = _("Driving licences"), type = "ARRAY" },
		["person.drivingLicenses.*"] = {
			name = _("Licence"), type = "STRING", values = { "BUS", "TRUCK", "RAIL", "TRAM", "AIR", "WATER" },
		},
		["tree"] = { name = _("Tree"), type = "TABLE" },
		["tree.forest"] = { name = _("In forests"), type = "BOOLEAN" },
		["tree.forestBorder"] = { name = _("At forest borders"), type = "BOOLEAN" },
		["tree.broadleaf"] = { name = _("Broadleaf"), type = "BOOLEAN" },
		["tree.conifer"] = { name = _("Conifer"), type = "BOOLEAN" },
		["tree.shrub"] = { name = _("Shrub"), type = "BOOLEAN" },
		["tree.small"] = { name = _("Small"), type = "BOOLEAN" },
		["tree.medium"] = { name = _("Medium"), type = "BOOLEAN" },
		["tree.large"] = { name = _("Large"), type = "BOOLEAN" },
		["particleSystem"] = { name = _("Particle system"), type = "TABLE" },
		["particleSystem.emitters"] = { name = _("Emitters"), type = "ARRAY" },
		["particleSystem.emitters.*"] = { name = _("Emitter"), type = "TABLE" },
		["particleSystem.emitters.*.position"] = { name = _("Position"), type = "VECTOR3" },
		["particleSystem.emitters.*.velocity"] = { name = _("Velocity"), type = "VECTOR3" },
		["particleSystem.emitters.*.color"] = { name = _("Colour"), type = "COLOR" },
		["particleSystem.emitters.*.frequency"] = { name = _("Frequency"), type = "INTEGER", min = 0, step = 1 },
		["particleSystem.emitters.*.lifeTime"] = { name = _("Life time"), type = "FLOAT", min = 0 },
		["particleSystem.emitters.*.size01"] = { name = _("Size at start and end"), type = "VECTOR2" },
		["particleSystem.emitters.*.child"] = { name = _("Child emitter (-1: none)"), type = "INTEGER", min = -1, step = 1 },
		["soundConfig"] = { name = _("Sound configuration"), type = "TABLE" },
		["soundConfig.effects"] = { name = _("Effects"), type = "MAP" },
		["soundConfig.effects.*"] = { name = _("Sound files"), type = "ARRAY" },
		["soundConfig.effects.*.*"] = { name = _("Sound file"), type = "STRING" },

		-- networks, terrain, stations
		["transportNetworkProvider"] = { name = _("Transport network"), type = "TABLE" },
		["transportNetworkProvider.laneLists"] = { name = _("Lane lists"), type = "ARRAY" },
		["transportNetworkProvider.laneLists.*"] = { name = _("Lane list"), type = "TABLE" },
		["transportNetworkProvider.laneLists.*.transportModes"] = { name = _("Transport modes"), type = "ARRAY" },
		["transportNetworkProvider.laneLists.*.transportModes.*"] = {
			name = _("Transport mode"),
			type = "STRING",
			values = {
				"PERSON", "CARGO", "CAR", "BUS", "TRUCK", "TRAM", "ELECTRIC_TRAM", "TRAIN", "ELECTRIC_TRAIN",
				"AIRCRAFT", "SHIP",
			},
		},
		["transportNetworkProvider.laneLists.*.speedLimit"] = { name = _("Speed limit (m/s)"), type = "FLOAT", min = 0 },
		["transportNetworkProvider.laneLists.*.nodes"] = { name = _("Nodes"), type = "ARRAY" },
		["transportNetworkProvider.laneLists.*.nodes.*"] = { name = _("Node"), type = "TABLE" },
		["transportNetworkProvider.laneLists.*.nodes.*.1"] = { name = _("Position"), type = "VECTOR3" },
		["transportNetworkProvider.laneLists.*.nodes.*.2"] = { name = _("Tangent"), type = "VECTOR3" },
		["transportNetworkProvider.laneLists.*.nodes.*.3"] = { name = _("Width"), type = "FLOAT" },
		["transportNetworkProvider.terminals"] = { name = _("Terminals"), type = "ARRAY" },
		["transportNetworkProvider.terminals.*"] = { name = _("Terminal"), type = "TABLE" },
		["transportNetworkProvider.terminals.*.vehicleNode"] = { name = _("Vehicle node"), type = "INTEGER", min = 0, step = 1 },
		["transportNetworkProvider.terminals.*.personNodes"] = { name = _("Person nodes"), type = "ARRAY" },
		["transportNetworkProvider.terminals.*.personNodes.*"] = { name = _("Node"), type = "INTEGER", min = 0, step = 1 },
		["transportNetworkProvider.terminals.*.personEdges"] = { name = _("Person edges"), type = "ARRAY" },
		["transportNetworkProvider.terminals.*.personEdges.*"] = { name = _("Edge"), type = "INTEGER", min = 0, step = 1 },
		["transportNetworkProvider.terminals.*.order"] = { name = _("Order"), type = "INTEGER", step = 1 },
		["transportNetworkProvider.runways"] = { name = _("Runways"), type = "ARRAY" },
		["transportNetworkProvider.runways.*"] = { name = _("Runway"), type = "TABLE" },
		["transportNetworkProvider.runways.*.type"] = { name = _("Runway type"), type = "STRING", values = { "LANDING", "TAKEOFF" } },
		["transportNetworkProvider.runways.*.node"] = { name = _("Node (-1: none)"), type = "INTEGER", min = -1, step = 1 },
		["transportNetworkProvider.runways.*.edges"] = { name = _("Edges"), type = "ARRAY" },
		["transportNetworkProvider.runways.*.edges.*"] = { name = _("Edge"), type = "INTEGER", min = 0, step = 1 },
		["terrainAlignmentProvider"] = { name = _("Terrain alignment"), type = "TABLE" },
		["terrainAlignmentProvider.terrainAlignmentLists"] = { name = _("Alignment lists"), type = "ARRAY" },
		["terrainAlignmentProvider.terrainAlignmentLists.*"] = { name = _("Alignment list"), type = "TABLE" },
		["terrainAlignmentProvider.terrainAlignmentLists.*.type"] = {
			name = _("Alignment"), type = "STRING", values = { "EQUAL", "LESS", "GREATER" },
		},
		["terrainAlignmentProvider.terrainAlignmentLists.*.faces"] = { name = _("Faces"), type = "ARRAY" },
		["terrainAlignmentProvider.terrainAlignmentLists.*.faces.*"] = { name = _("Face"), type = "ARRAY" },
		["terrainAlignmentProvider.terrainAlignmentLists.*.faces.*.*"] = { name = _("Point"), type = "VECTOR3" },
		["terrainAlignmentProvider.terrainAlignmentLists.*.slopeLow"] = { name = _("Low slope"), type = "FLOAT", min = 0 },
		["terrainAlignmentProvider.terrainAlignmentLists.*.slopeHigh"] = { name = _("High slope"), type = "FLOAT", min = 0 },
		["autoGroundTex"] = { name = _("Automatic ground texture"), type = "TABLE" },
		["autoGroundTex.categories"] = { name = _("Categories"), type = "ARRAY" },
		["autoGroundTex.categories.*"] = { name = _("Category"), type = "STRING" },
		["signal"] = { name = _("Signal"), type = "TABLE" },
		["signal.type"] = { name = _("Signal type"), type = "STRING", values = { "PATH_SIGNAL", "WAYPOINT" } },
		["vehicleDepot"] = { name = _("Vehicle depot"), type = "TABLE" },
		["vehicleDepot.carrier"] = { name = _("Carrier"), type = "STRING", values = carriers },
		["vehicleDepot.capacity"] = { name = _("Capacity"), type = "INTEGER", min = 0, step = 1 },
		["vehicleDepot.inNodes"] = { name = _("Entry nodes"), type = "ARRAY" },
		["vehicleDepot.inNodes.*"] = { name = _("Node"), type = "INTEGER", min = 0, step = 1 },
		["vehicleDepot.outNodes"] = { name = _("Exit nodes"), type = "ARRAY" },
		["vehicleDepot.outNodes.*"] = { name = _("Node"), type = "INTEGER", min = 0, step = 1 },
		["streetTerminal"] = { name = _("Street terminal"), type = "TABLE" },
		["streetTerminal.cargo"] = { name = _("For cargo"), type = "BOOLEAN" },
	}

	-- The parts that several vehicle kinds share.
	local function put(prefix, entries)
		for key, entry in pairs(entries) do
			metadata[prefix .. key] = entry
		end
	end
	local function soundSet(kind)
		put(kind .. ".soundSet", {
			[""] = { name = _("Sound set"), type = "TABLE" },
			[".name"] = { name = _("Name"), type = "STRING" },
			[".horn"] = { name = _("Horn"), type = "STRING" },
		})
	end
	local function meshList(config, key, label, elementLabel)
		put(config .. "." .. key, {
			[""] = { name = label, type = "ARRAY" },
			[".*"] = { name = elementLabel, type = "MESH" },
		})
	end
	local function nodeList(config, key, label)
		put(config .. "." .. key, {
			[""] = { name = label, type = "ARRAY" },
			[".*"] = { name = _("Node"), type = "MESHID" },
		})
	end
	local function fakeBogies(config)
		put(config .. ".fakeBogies", {
			[""] = { name = _("Fake bogies"), type = "ARRAY" },
			[".*"] = { name = _("Fake bogie"), type = "TABLE" },
			[".*.group"] = { name = _("Node"), type = "MESHID" },
			[".*.position"] = { name = _("Position"), type = "FLOAT" },
			[".*.offset"] = { name = _("Offset"), type = "FLOAT" },
		})
	end
	local function movablePart(config, key, label)
		put(config .. "." .. key, {
			[""] = { name = label, type = "TABLE" },
			[".maxAngle"] = { name = _("Maximum angle"), type = "FLOAT" },
		})
		nodeList(config .. "." .. key, "ids", _("Nodes"))
	end
	-- The per-level configurations: element i belongs to level of detail i.
	local function configs(kind)
		local config = kind .. ".configs.*"
		metadata[kind .. ".configs"] = { name = _("Configurations (one per level of detail)"), type = "ARRAY" }
		metadata[config] = { name = _("Level of detail"), type = "TABLE" }
		return config
	end

	for i, kind in ipairs({ "roadVehicle", "railVehicle", "airVehicle" }) do
		local config = configs(kind)
		meshList(config, "axles", _("Axles"), _("Axle mesh"))
		fakeBogies(config)
	end
	for i, kind in ipairs({ "roadVehicle", "airVehicle" }) do
		meshList(kind .. ".configs.*", "wheels", _("Wheels"), _("Wheel mesh"))
	end
	for i, kind in ipairs({ "roadVehicle", "railVehicle", "soundConfig" }) do
		soundSet(kind)
	end

	local railConfig = "railVehicle.configs.*"
	nodeList(railConfig, "forwardLights", _("Forward lights"))
	nodeList(railConfig, "backwardLights", _("Backward lights"))
	nodeList(railConfig, "forwardEndLights", _("Forward end lights"))
	nodeList(railConfig, "backwardEndLights", _("Backward end lights"))

	local airConfig = "airVehicle.configs.*"
	movablePart(airConfig, "elevator", _("Elevator"))
	movablePart(airConfig, "aileronLeft", _("Left aileron"))
	movablePart(airConfig, "aileronRight", _("Right aileron"))
	movablePart(airConfig, "flaps", _("Flaps"))
	movablePart(airConfig, "props", _("Propellers"))
	movablePart(airConfig, "rudder", _("Rudder"))

	local waterConfig = configs("waterVehicle")
	movablePart(waterConfig, "paddles", _("Paddles"))
	movablePart(waterConfig, "rudder", _("Rudder"))
	movablePart(waterConfig, "flags", _("Flags"))

	return { metadata = metadata }
end
