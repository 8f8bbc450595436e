-- The hooks that the tool calls around every data file it reads.
--
-- applyFileFilters(fileFilter, fileName, data) decides whether a file belongs to
-- the set named by fileFilter (for example "model/"): nil rejects the file,
-- anything else is the data to go on with.
-- applyModifiers(modifier, fileName, data) returns the data as a modifier (for
-- example "loadModel") changes it; what it returns is what the tool reads.
--
-- The game itself applies no filter and no modifier: both hand the data on.

function applyFileFilters(fileFilter, fileName, data)
	return data
end

function applyModifiers(modifier, fileName, data)
	return data
end
