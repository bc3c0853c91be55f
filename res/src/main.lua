-- The script side of the hall. The native code calls the globals below at
-- start-up, after a login and when hall answers arrive; they keep what the
-- hall windows written in script need.

local state = require("hall.state")

hall = state

local function log(fmt, ...)
    print(string.format(fmt, ...))
end

function setHomePage(url)
    if type(url) ~= "string" then error("setHomePage: the web root must be a text", 2) end
    state.homePage = url
end

function setServicePhone(phone)
    if type(phone) ~= "string" then error("setServicePhone: the phone must be a text", 2) end
    state.servicePhone = phone
end

function setAppConfig(config)
    if type(config) ~= "number" then error("setAppConfig: the configuration must be a number", 2) end
    state.appConfig = config
end

local function take(name, action, keep)
    return function(text)
        local answer, why = state.readAnswer(text, action)
        if not answer then
            log("%s: answer ignored (%s)", name, why)
            return
        end
        keep(answer)
    end
end

-- A login answer comes from any of the four login actions.
function setAccountInfo(text)
    for _, action in ipairs({ "autologin", "login", "reg", "sdk_login" }) do
        local answer = state.readAnswer(text, action)
        if answer then
            state.setAccount(answer)
            return
        end
    end
    log("setAccountInfo: not a successful login answer")
end

setUserTreasure = take("setUserTreasure", "get_treasure_info", state.setTreasure)
setSelfUserInfo = take("setSelfUserInfo", "get_selfinfo", state.setProfile)

for _, window in ipairs({ "goUserInfoLayer", "goRankLayer", "goActivityScene",
                          "goChangeAvatarLayer", "goBindLayer" }) do
    _G[window] = function() state.open(window) end
end

function updataUserHead()
    state.headRedraws = state.headRedraws + 1
end
