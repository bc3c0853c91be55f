#pragma once
// A PostgreSQL server of its own for a test: a new cluster in a temporary folder,
// listening only on a Unix socket there, run as an unprivileged user (initdb and
// pg_ctl refuse root), stopped and removed at the end.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace webtest {

class PostgresServer {
public:
    static std::string Bin() { return "/usr/lib/postgresql/15/bin/"; }
    static bool Available() { return access((Bin() + "initdb").c_str(), X_OK) == 0; }

    ~PostgresServer() { stop(true); }

    bool start() {
        char tmpl[] = "/tmp/zevad-pg-XXXXXX";
        m_dir = mkdtemp(tmpl);
        if (geteuid() == 0) {
            if (chown(m_dir.c_str(), 65534, 65534) != 0) return false;  // nobody
            m_as = "runuser -u nobody -- ";
        }
        chmod(m_dir.c_str(), 0700);
        if (!run(Bin() + "initdb -D " + m_dir + "/data -U zevad --auth=trust -E UTF8 --no-sync > " +
                 m_dir + "/initdb.log 2>&1"))
            return false;
        if (!pgctl("start")) return false;
        return run(Bin() + "createdb -h " + m_dir + " -p 5432 -U zevad zevad > /dev/null 2>&1");
    }
    // Restarts the server (the data stays).
    bool restart() { return pgctl("stop -m fast") && pgctl("start"); }
    void stop(const bool remove = false) {
        if (!m_dir.empty() && m_running) pgctl("stop -m fast");
        if (remove && !m_dir.empty()) {
            std::filesystem::remove_all(m_dir);
            m_dir.clear();
        }
    }
    std::string conninfo() const {
        return "host=" + m_dir + " port=5432 dbname=zevad user=zevad connect_timeout=5";
    }

private:
    bool run(const std::string& command) const {
        return std::system((m_as + command).c_str()) == 0;
    }
    bool pgctl(const std::string& what) {
        const bool ok =
            run(Bin() + "pg_ctl -D " + m_dir + "/data -l " + m_dir + "/server.log -w -o \"-k " +
                m_dir + " -c listen_addresses='' -p 5432\" " + what + " > /dev/null 2>&1");
        if (ok) m_running = what == "start";
        return ok;
    }

    std::string m_dir, m_as;
    bool m_running = false;
};

}  // namespace webtest
