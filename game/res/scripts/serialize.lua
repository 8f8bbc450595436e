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
	local text = string.format("%.15g", x)
	if tonumber(text) ~= x then
		text = string.format("%.16g", x)
		if tonumber(text) ~= x then text = string.format("%.17g", x) end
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

local plain = "^[]-~ !#-[]*$"  -- printable ASCII but for the quote and the backslash
local special = '[%z\1-\31"\\\127-\255]'
local escapes = { ['"'] = '\\"', ["\\"] = "\\\\", ["\n"] = "\\n", ["\r"] = "\\r", ["\t"] = "\\t" }

local function quote(s)
	if s:find(plain) then return '"' .. s .. '"' end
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
local byteOrder = collation == "C" or collation == "POSIX"
local stringBefore
if byteOrder then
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

-- The text being written: out[1 .. n]. tableKeyText holds the text of every table
-- used as a key, by which such keys are ordered; quoted and written keys are kept
-- so that a text that recurs is made once.
local out, n
local tableKeyText, quoted, keyText

local function emit(text)
	n = n + 1
	out[n] = text
end

local keyRank = { boolean = 1, number = 2, string = 3, table = 4 }

local function keyBefore(a, b)
	local ka, kb = type(a), type(b)
	if ka ~= kb then return keyRank[ka] < keyRank[kb] end
	if ka == "string" then return stringBefore(a, b) end
	if ka == "number" then return a < b end
	if ka == "boolean" then return not a and b end
	return stringBefore(tableKeyText[a], tableKeyText[b])
end

local function quoteCached(s)
	local text = quoted[s]
	if not text then
		text = quote(s)
		quoted[s] = text
	end
	return text
end

-- How the string key k is written: as a name where it is one, else in brackets.
local function stringKeyText(k)
	local text = keyText[k]
	if not text then
		if k:find("^[A-Za-z_][A-Za-z0-9_]*$") and not keywords[k] then
			text = k .. " = "
		else
			text = "[" .. quoteCached(k) .. "] = "
		end
		keyText[k] = text
	end
	return text
end

local write

local function writeTable(t, indent, open)
	if open[t] then error("cannot serialize a table that contains itself", 0) end
	local keys, count = {}, 0
	local firstKind, mixed = nil, false
	for k in pairs(t) do
		local kind = type(k)
		if not keyRank[kind] then error("cannot serialize a key of type " .. kind, 0) end
		count = count + 1
		keys[count] = k
		firstKind = firstKind or kind
		mixed = mixed or kind ~= firstKind
		if kind == "table" and not tableKeyText[k] then
			local outerOut, outerN = out, n
			out, n = {}, 0
			open[t] = true
			write(k, "", open)
			open[t] = nil
			tableKeyText[k] = table.concat(out, "", 1, n)
			out, n = outerOut, outerN
		end
	end
	if count == 0 then
		emit("{ }")
		return
	end
	if count > 1 then
		if not mixed and (firstKind == "number" or (firstKind == "string" and byteOrder)) then
			table.sort(keys)
		else
			table.sort(keys, keyBefore)
		end
	end
	open[t] = true
	emit("{\n")
	local inner = indent .. "\t"
	local nextIndex = 1
	for i = 1, count do
		local k = keys[i]
		emit(inner)
		if k == nextIndex then
			nextIndex = nextIndex + 1
		elseif type(k) == "string" then
			emit(stringKeyText(k))
		else
			emit("[")
			write(k, inner, open)
			emit("] = ")
		end
		write(t[k], inner, open)
		emit(",\n")
	end
	emit(indent)
	emit("}")
	open[t] = nil
end

write = function(value, indent, open)
	local kind = type(value)
	if kind == "table" then
		writeTable(value, indent, open)
	elseif kind == "number" then
		emit(formatNumber(value))
	elseif kind == "string" then
		emit(quoteCached(value))
	elseif kind == "boolean" or kind == "nil" then
		emit(tostring(value))
	else
		error("cannot serialize a value of type " .. kind, 0)
	end
end

local function toText(value)
	out, n, tableKeyText, quoted, keyText = {}, 0, {}, {}, {}
	emit("function data()\nreturn ")
	write(value, "", {})
	emit("\nend\n")
	local text = table.concat(out, "", 1, n)
	out, tableKeyText, quoted, keyText = nil, nil, nil, nil
	return text
end

function serializeStr(value)
	return toText(value)
end

function serialize(value)
	io.write(toText(value))
end
