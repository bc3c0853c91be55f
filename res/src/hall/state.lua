-- What the native side has told the scripts: the web root, the service phone,
-- the host's configuration bits, and the signed-in player as the login,
-- treasure and profile answers describe him. The password digest of the login
-- answer is never kept here.

local json = require("json")

local state = {
    homePage = "",
    servicePhone = "",
    appConfig = 0,
    account = nil,   -- from "setAccountInfo"
    treasure = nil,  -- from "setUserTreasure"
    profile = nil,   -- from "setSelfUserInfo"
    opened = {},     -- the hall windows asked for, in order
    headRedraws = 0,
}

-- A web answer of the expected action with a true "result", else nil and why.
function state.readAnswer(text, action)
    local answer, err = json.decode(text)
    if type(answer) ~= "table" then return nil, err or "not an object" end
    if answer.action ~= action then
        return nil, "action " .. tostring(answer.action) .. " where " .. action .. " was expected"
    end
    if answer.result ~= true and answer.result ~= 1 then
        return nil, "refused: " .. tostring(answer.info)
    end
    return answer
end

local function number(v)
    if type(v) == "number" then return v end
    if type(v) == "string" then return tonumber(v:match("^%-?%d+")) or 0 end
    return 0
end

local function text(v)
    if type(v) == "string" then return v end
    if type(v) == "number" then return tostring(v) end
    return ""
end

function state.setAccount(answer)
    local info = type(answer.info) == "table" and answer.info or {}
    state.account = {
        userId = number(info.UserID),
        account = text(info.Accounts),
        nickname = text(info.NickName),
        faceId = number(info.FaceID),
        gender = number(info.Gender),
        gold = number(info.Score),
        diamond = number(info.Diamond),
        level = number(info.Level),
        memberOrder = number(info.MemberOrder),
    }
end

function state.setTreasure(answer)
    local info = type(answer.info) == "table" and answer.info or {}
    state.treasure = {
        gold = number(info.Gold),
        diamond = number(info.Diamond),
        spinTicket = number(info.SpinTicket),
    }
end

function state.setProfile(answer)
    local info = type(answer.info) == "table" and answer.info or {}
    state.profile = {
        nickname = text(info.NickName),
        gender = number(info.Gender),
        faceId = number(info.FaceID),
        level = number(info.Level),
        phone = text(info.MobilePhone),
        gold = number(info.Score),
        diamond = number(info.Diamond),
    }
end

function state.open(window)
    state.opened[#state.opened + 1] = window
end

return state
