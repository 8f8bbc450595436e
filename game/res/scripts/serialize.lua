-- Writes a Lua value as a data file that reads back as the same value:
--     function data()
--     return { ... }
--     end
-- serialize(value) writes it with io.write into the current output file;
-- serializeStr(value) returns the text.
--
-- Equal values give the same text: keys are written booleans first (false, then
-- true), then numbers in increasing order, then strings in byte order, then table
-- keys. Numbers keep their exact value (integers as integers, any other number
-- with as many digits as it takes). Strings keep every byte: quotes, backslashes,
-- control characters and zero bytes are escaped, well-formed UTF-8 is written as
-- it is and any other byte as a decimal escape, so the file is valid UTF-8.
-- A table that contains itself, or a function, userdata or thread, is an error.

local keywords = {}
for word in ([[and break do else elseif end false for function goto if in local nil not
		or repeat return then true until while]]):gmatch("[a-z]+") do
	keywords[word] = true
end

local function formatNumber(x)
	if x ~= x then return "(0/0)" end
	if x == math.huge then return "math.huge" end
	if x == -math.huge then return "-math.huge" end
	if x == math.floor(x) and math.abs(x) < 2^53 then
		if x == 0 and 1 / x < 0 then return "-0.0" end
		return string.format("%d", x)
	end
	local text
	for digits = 15, 17 do
		text = string.format("%." .. digits .. "g", x)
		if tonumber(text) == x then break end
	end
	-- A C library set to a decimal comma must not split the number in two.
	return (text:gsub(",", "."))
end

-- The length of the well-formed UTF-8 sequence that starts with the byte at i
-- (0x80 or above), or nil.
local function utf8Length(s, i)
	local c = s:byte(i)
	local n
	if c < 0xC2 then return nil
	elseif c < 0xE0 then n = 2
	elseif c < 0xF0 then n = 3
	elseif c < 0xF5 then n = 4
	else return nil end
	local code = c % 2^(7 - n)
	for k = 1, n - 1 do
		local b = s:byte(i + k)
		if b == nil or b < 0x80 or b > 0xBF then return nil end
		code = code * 64 + b - 0x80
	end
	if n == 3 and (code < 0x800 or (code >= 0xD800 and code <= 0xDFFF)) then return nil end
	if n == 4 and (code < 0x10000 or code > 0x10FFFF) then return nil end
	return n
end

local special = '[%z\1-\31"\\\127-\255]'
local escapes = { ['"'] = '\\"', ["\\"] = "\\\\", ["\n"] = "\\n", ["\r"] = "\\r", ["\t"] = "\\t" }

local function quote(s)
	if not s:find(special) then return '"' .. s .. '"' end
	local parts, n = { '"' }, 1
	local i = 1
	while i <= #s do
		local j = s:find(special, i) or #s + 1
		if j > i then
			n = n + 1
			parts[n] = s:sub(i, j - 1)
		end
		if j > #s then break end
		local c = s:byte(j)
		local length = c >= 0x80 and utf8Length(s, j)
		n = n + 1
		if length then
			parts[n] = s:sub(j, j + length - 1)
			i = j + length
		else
			parts[n] = escapes[string.char(c)] or string.format("\\%03d", c)
			i = j + 1
		end
	end
	parts[n + 1] = '"'
	return table.concat(parts)
end

-- Strings in byte order. The C library's collation decides Lua's own string
-- comparison, which is byte order only in the "C" locale.
local collation = os.setlocale(nil, "collate")
local stringBefore
if collation == "C" or collation == "POSIX" then
	stringBefore = function(a, b) return a < b end
else
	stringBefore = function(a, b)
		for i = 1, math.min(#a, #b) do
			local x, y = a:byte(i), b:byte(i)
			if x ~= y then return x < y end
		end
		return #a < #b
	end
end

local keyRank = { boolean = 1, number = 2, string = 3, table = 4 }

local write

local function isName(k)
	return type(k) == "string" and k:find("^[A-Za-z_][A-Za-z0-9_]*$") ~= nil and not keywords[k]
end

local function writeTable(out, t, indent, open)
	if open[t] then error("cannot serialize a table that contains itself", 0) end
	local keys, tableKeyTexts = {}, {}
	for k in pairs(t) do
		local kind = type(k)
		if not keyRank[kind] then error("cannot serialize a key of type " .. kind, 0) end
		keys[#keys + 1] = k
	end
	if #keys == 0 then
		out:emit("{ }")
		return
	end
	open[t] = true
	for _, k in ipairs(keys) do
		if type(k) == "table" then
			local text = { emit = out.emit, n = 0 }
			write(text, k, "", open)
			tableKeyTexts[k] = table.concat(text, "", 1, text.n)
		end
	end
	table.sort(keys, function(a, b)
		local ka, kb = type(a), type(b)
		if ka ~= kb then return keyRank[ka] < keyRank[kb] end
		if ka == "boolean" then return not a and b end
		if ka == "number" then return a < b end
		if ka == "string" then return stringBefore(a, b) end
		return stringBefore(tableKeyTexts[a], tableKeyTexts[b])
	end)
	out:emit("{\n")
	local inner = indent .. "\t"
	local nextIndex = 1
	for _, k in ipairs(keys) do
		out:emit(inner)
		if k == nextIndex then
			nextIndex = nextIndex + 1
		elseif isName(k) then
			out:emit(k)
			out:emit(" = ")
		else
			out:emit("[")
			write(out, k, inner, open)
			out:emit("] = ")
		end
		write(out, t[k], inner, open)
		out:emit(",\n")
	end
	out:emit(indent)
	out:emit("}")
	open[t] = nil
end

write = function(out, value, indent, open)
	local kind = type(value)
	if kind == "table" then
		writeTable(out, value, indent, open)
	elseif kind == "number" then
		out:emit(formatNumber(value))
	elseif kind == "string" then
		out:emit(quote(value))
	elseif kind == "boolean" or kind == "nil" then
		out:emit(tostring(value))
	else
		error("cannot serialize a value of type " .. kind, 0)
	end
end

local function emit(out, text)
	out.n = out.n + 1
	out[out.n] = text
end

local function toText(value)
	local out = { emit = emit, n = 0 }
	out:emit("function data()\nreturn ")
	write(out, value, "", {})
	out:emit("\nend\n")
	return table.concat(out, "", 1, out.n)
end

function serializeStr(value)
	return toText(value)
end

function serialize(value)
	io.write(toText(value))
end
