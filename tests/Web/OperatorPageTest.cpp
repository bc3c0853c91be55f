// The operator page in a real browser (headless chromium): the password keeps
// it shut, and once in it shows the rooms, the room servers, the last hands
// and what an account lookup finds.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>

#include "HeadlessBrowser.h"
#include "WebProcess.h"

namespace {

using webtest::HeadlessBrowser;
using webtest::WebProcess;

// Starts a real web process with its own data folder, then checks the operator page in two ways:
// over plain HTTP for what stays shut without a login, and in a browser for what an operator sees.
// The browser test first feeds the service one account, one room server report and one finished
// hand over HTTP, because the page is then searched for exactly those values. The password and key
// files are written before the process starts, since their paths go on its command line, and the
// process is stopped before its folder is deleted.
class OperatorPage : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zevad-oppage-XXXXXX";
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        m_dir = mkdtemp(tmpl);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the process starts. The file ends in a newline but the login below sends the password
        // without one, so the service must not count it.
        std::ofstream(m_dir + "/pw") << "op-secret-1\n";
        std::ofstream(m_dir + "/key") << "room-key-1\n";
        ASSERT_TRUE(m_web.start({"--data", m_dir + "/data", "--hash-cost", "minimum",
                                 "--operator-password-file", m_dir + "/pw", "--room-key-file",
                                 m_dir + "/key", "--room", "127.0.0.1:5999"}));
        // The port is asked from the process, so the address can be built only after a successful
        // start.
        m_root = "http://127.0.0.1:" + std::to_string(m_web.port());
    }
    void TearDown() override {
        m_web.stop();
        std::filesystem::remove_all(m_dir);
    }

    WebProcess m_web;
    std::string m_dir, m_root;
};

TEST_F(OperatorPage, ApiNeedsTheLogin) {
    httplib::Client http("127.0.0.1", m_web.port());
    EXPECT_EQ(http.Get("/operator/api/summary")->status, 401);
    EXPECT_EQ(http.Get("/operator/api/account?q=x")->status, 401);
    const auto page = http.Get("/operator");
    EXPECT_NE(page->body.find("name=\"password\""), std::string::npos);
    EXPECT_EQ(page->body.find("最近牌局"), std::string::npos);
    // A wrong password answers 403, while a call without any login answers 401 above.
    EXPECT_EQ(
        http.Post("/operator/login", "password=wrong", "application/x-www-form-urlencoded")->status,
        403);
}

TEST_F(OperatorPage, ShowsRoomsHandsAndAccountsInTheBrowser) {
    if (!HeadlessBrowser::Available()) GTEST_SKIP() << "chromium is not installed";
    httplib::Client http("127.0.0.1", m_web.port());
    const std::string digest(32, 'a');
    ASSERT_EQ(http.Post("/",
                        "action=reg&username=kxpage&nickname=%E7%89%8C%E6%89%8B&password=" +
                            digest + "&faceid=0&gender=1&UUID=u&ver=1&channel=0",
                        "application/x-www-form-urlencoded")
                  ->status,
              200);
    // The key must match the text of the key file from SetUp. The name rs-page is looked up later
    // in the servers table.
    ASSERT_EQ(http.Post("/room/report",
                        "key=room-key-1&name=rs-page&address=127.0.0.1&port=5999&capacity=50&"
                        "players=1&rooms=1%3A2",
                        "application/x-www-form-urlencoded")
                  ->status,
              200);
    // The players are separated by %3B (;) and their fields by %3A (:). The results are 400, -200
    // and -200, which add up to 0 with a revenue of 0. The first entry belongs to the account
    // registered above, so its nickname is expected beside +400.
    ASSERT_EQ(http.Post("/room/hand",
                        "key=room-key-1&server=rs-page&hand=page-1&room=1&cell=50&revenue=0&"
                        "players=100001%3A0%3A400%3A0%3A1%3A1%3A0%3A8%3B0%3A1%3A-200%3A0%3A0%3A0%"
                        "3A0%3A8%3B0%3A2%3A-200%3A0%3A0%3A0%3A0%3A8",
                        "application/x-www-form-urlencoded")
                  ->status,
              200);

    HeadlessBrowser browser;
    ASSERT_TRUE(browser.start());
    ASSERT_TRUE(browser.navigate(m_root + "/operator"));
    EXPECT_EQ(browser.eval("String(document.querySelector('#password') !== null)"), "true");
    EXPECT_EQ(browser.eval("String(document.querySelector('#hands') === null)"), "true");

    // A wrong password: the login page again, with its error.
    browser.eval(
        "document.getElementById('password').value = 'nope'; "
        "document.getElementById('signin').click(); 'sent'");
    // The click only starts the sign-in and the script returns before the next page is there, so
    // the condition is polled. The null check lets it run while the element doesn't exist yet.
    ASSERT_TRUE(
        browser.waitTrue("String(document.getElementById('error') !== null && "
                         "document.getElementById('error').textContent === '密码错误')"));

    browser.eval(
        "document.getElementById('password').value = 'op-secret-1'; "
        "document.getElementById('signin').click(); 'sent'");
    ASSERT_TRUE(
        browser.waitTrue("String(!!document.getElementById('summary') && "
                         "document.getElementById('summary').textContent.includes('牌局 1 局'))"));
    EXPECT_EQ(browser.eval("String(document.querySelector('#hands tbody').textContent.includes("
                           "'牌手 +400'))"),
              "true");
    EXPECT_EQ(browser.eval("String(document.querySelector('#rooms tbody').textContent.includes("
                           "'新手场'))"),
              "true");
    EXPECT_EQ(browser.eval("String(document.querySelector('#servers tbody').textContent.includes("
                           "'rs-page'))"),
              "true");
    EXPECT_EQ(browser.eval("String(document.querySelector('#players tbody').textContent.includes("
                           "'牌手'))"),
              "true");

    browser.eval(
        "document.getElementById('query').value = 'kxpage'; "
        "document.querySelector('#lookup button').click(); 'sent'");
    // The search must find exactly one account. Its 20400 coins are the 20000 it started with plus
    // the 400 won in the reported hand.
    ASSERT_TRUE(browser.waitTrue(
        "String(document.querySelectorAll('#accounts tbody tr').length === 1 && "
        "document.querySelector('#accounts tbody').textContent.includes('20400'))"));

    // Kept for looking at.
    const std::string shot = browser.screenshotBase64();
    ASSERT_FALSE(shot.empty());
    // Base64 turns four characters into at most three bytes, so a buffer as long as the text is
    // large enough: 400 characters give up to 300 bytes. Only the len bytes really decoded are
    // written out.
    std::string png(shot.size(), '\0');
    size_t len = 0;
    ASSERT_EQ(
        sodium_base642bin(reinterpret_cast<unsigned char*>(png.data()), png.size(), shot.data(),
                          shot.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
        0);
    std::ofstream(std::string(ZEVAD_BINARY_DIR) + "/operator-page.png", std::ios::binary)
        .write(png.data(), static_cast<std::streamsize>(len));
}

}  // namespace
