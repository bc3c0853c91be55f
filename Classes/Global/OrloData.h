#pragma once
// Hands start-up values to the scripts by calling their globals, and holds
// the developer's tool that enciphers a script file.

#include <string>

class OrloData {
public:
    static OrloData* getInstance();

    // Call the script globals "setHomePage", "setServicePhone" and
    // "setAppConfig"; false when there is no script engine or the call failed.
    bool setHomePage(const std::string& url);
    bool setServicePhone(const std::string& phone);
    bool setAppConfig(int nConfig);

    // Reads the file, and writes the sign and its XXTEA ciphertext (the
    // script key from the settings) to "src/test.lua": the path the search
    // finds, else below the writable folder. Logs "write succeed!".
    bool encryptFile_xxtea(const std::string& path);
    // Where encryptFile_xxtea wrote last.
    const std::string& lastWritten() const { return m_strLastWritten; }

private:
    OrloData() = default;
    std::string m_strLastWritten;
};
