-- A strict JSON reader for the web answers the hall hands to the scripts.
-- decode(text) returns the value, or nil and a message naming the byte.

local json = {}

local escapes = { ['"'] = '"', ['\\'] = '\\', ['/'] = '/', b = '\b', f = '\f',
                  n = '\n', r = '\r', t = '\t' }
local maxDepth = 64

local function fail(pos, what)
    error({ json = true, message = string.format("byte %d: %s", pos, what) }, 0)
end

local function skip(text, pos)
    return text:find("[^ \t\r\n]", pos) or #text + 1
end

local function utf8(code)
    if code < 0x80 then return string.char(code) end
    if code < 0x800 then
        return string.char(0xC0 + math.floor(code / 0x40), 0x80 + code % 0x40)
    end
    if code < 0x10000 then
        return string.char(0xE0 + math.floor(code / 0x1000),
                           0x80 + math.floor(code / 0x40) % 0x40, 0x80 + code % 0x40)
    end
    return string.char(0xF0 + math.floor(code / 0x40000), 0x80 + math.floor(code / 0x1000) % 0x40,
                       0x80 + math.floor(code / 0x40) % 0x40, 0x80 + code % 0x40)
end

local value

local function readString(text, pos)
    local out, i = {}, pos + 1
    while true do
        local c = text:sub(i, i)
        if c == "" then fail(pos, "unterminated string") end
        if c == '"' then return table.concat(out), i + 1 end
        if c == "\\" then
            local e = text:sub(i + 1, i + 1)
            if e == "u" then
                local hex = text:sub(i + 2, i + 5)
                if not hex:match("^%x%x%x%x$") then fail(i, "bad \\u escape") end
                local code = tonumber(hex, 16)
                if code >= 0xD800 and code <= 0xDBFF and text:sub(i + 6, i + 7) == "\\u" then
                    local low = tonumber(text:sub(i + 8, i + 11), 16)
                    if low and low >= 0xDC00 and low <= 0xDFFF then
                        code = 0x10000 + (code - 0xD800) * 0x400 + (low - 0xDC00)
                        i = i + 6
                    end
                end
                out[#out + 1] = utf8(code)
                i = i + 6
            elseif escapes[e] then
                out[#out + 1] = escapes[e]
                i = i + 2
            else
                fail(i, "bad escape")
            end
        elseif c:byte() < 0x20 then
            fail(i, "control character in a string")
        else
            local run = text:find('["\\%c]', i) or #text + 1
            out[#out + 1] = text:sub(i, run - 1)
            i = run
        end
    end
end

local function readNumber(text, pos)
    local literal = text:match("^-?%d+%.?%d*[eE]?[-+]?%d*", pos)
    local number = literal and tonumber(literal)
    if not number then fail(pos, "bad number") end
    return number, pos + #literal
end

value = function(text, pos, depth)
    if depth > maxDepth then fail(pos, "nested too deep") end
    pos = skip(text, pos)
    local c = text:sub(pos, pos)
    if c == "{" then
        local object = {}
        pos = skip(text, pos + 1)
        if text:sub(pos, pos) == "}" then return object, pos + 1 end
        while true do
            if text:sub(pos, pos) ~= '"' then fail(pos, "a key must be a string") end
            local key
            key, pos = readString(text, pos)
            pos = skip(text, pos)
            if text:sub(pos, pos) ~= ":" then fail(pos, "':' expected") end
            object[key], pos = value(text, pos + 1, depth + 1)
            pos = skip(text, pos)
            local sep = text:sub(pos, pos)
            if sep == "}" then return object, pos + 1 end
            if sep ~= "," then fail(pos, "',' or '}' expected") end
            pos = skip(text, pos + 1)
        end
    elseif c == "[" then
        local array = {}
        pos = skip(text, pos + 1)
        if text:sub(pos, pos) == "]" then return array, pos + 1 end
        while true do
            array[#array + 1], pos = value(text, pos, depth + 1)
            pos = skip(text, pos)
            local sep = text:sub(pos, pos)
            if sep == "]" then return array, pos + 1 end
            if sep ~= "," then fail(pos, "',' or ']' expected") end
            pos = pos + 1
        end
    elseif c == '"' then
        return readString(text, pos)
    elseif c == "-" or c:match("%d") then
        return readNumber(text, pos)
    elseif text:sub(pos, pos + 3) == "true" then
        return true, pos + 4
    elseif text:sub(pos, pos + 4) == "false" then
        return false, pos + 5
    elseif text:sub(pos, pos + 3) == "null" then
        return json.null, pos + 4
    end
    fail(pos, "unexpected " .. (c == "" and "end" or "'" .. c .. "'"))
end

-- Stands for a JSON null inside tables.
json.null = setmetatable({}, { __tostring = function() return "null" end })

function json.decode(text)
    if type(text) ~= "string" then return nil, "not a text" end
    local ok, result, pos = pcall(value, text, 1, 0)
    if not ok then
        if type(result) == "table" and result.json then return nil, result.message end
        error(result, 0)
    end
    if skip(text, pos) <= #text then return nil, string.format("byte %d: text after the value", pos) end
    return result
end

return json
