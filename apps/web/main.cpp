// zevad-web: the game's web service. Answers the web actions from a real
// database (SQLite in a data folder, or PostgreSQL), serves avatars and the
// operator page. Prints "listening on ADDRESS:PORT" first; stops cleanly on
// SIGINT or SIGTERM.

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "Http/HttpFrontEnd.h"
#include "Http/HttpRouter.h"
#include "Http/OperatorPage.h"
#include "Http/RoomLink.h"
#include "Store/Database.h"
#include "Web/WebService.h"
#include "WebOptions.h"

namespace {

std::unique_ptr<op::Database> OpenDatabase(const WebOptions& o) {
    if (!o.postgres.empty())
        return op::Database::OpenPostgres(o.postgres, static_cast<size_t>(o.pool));
    if (::mkdir(o.dataDir.c_str(), 0700) != 0 && errno != EEXIST)
        throw op::StoreError(
            op::StoreError::Kind::Broken,
            "cannot make the data folder " + o.dataDir + ": " + std::strerror(errno));
    return op::Database::OpenSqlite(o.dataDir, static_cast<size_t>(o.pool), o.sync);
}

}  // namespace

int main(int argc, char** argv) {
    WebOptions o;
    if (const int rc = ParseWebOptions(argc, argv, o); rc != 0) return rc == 1 ? 0 : rc;

    // One thread takes the stop signals with sigwait; every other thread has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<op::Database> db;
    try {
        db = OpenDatabase(o);
        db->migrate();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zevad-web: database: %s\n", e.what());
        return 1;
    }
    op::Credential credential(o.hashCost, o.hashParallel);
    op::WebService service(*db, credential, o.service);
    op::OperatorPage page(service, o.operatorPassword);
    op::RoomLink rooms(service);
    op::HttpRouter router(service, &page, &rooms, o.maxPicture);
    op::HttpFrontEnd front(router, o.http);
    std::string why;
    const int port = front.bind(o.address, o.port, why);
    if (port < 0) {
        std::fprintf(stderr, "zevad-web: cannot listen on %s:%d: %s\n", o.address.c_str(), o.port,
                     why.c_str());
        return 1;
    }
    service.setPublicUrl(!o.publicUrl.empty()
                             ? o.publicUrl
                             : "http://" + o.address + ":" + std::to_string(port) + "/");
    std::printf("listening on %s:%d\n", o.address.c_str(), port);
    std::fflush(stdout);
    std::fprintf(stderr, "zevad-web: database %s (schema %d); operator page %s\n",
                 o.postgres.empty() ? db->path().c_str() : "PostgreSQL", db->schemaVersion(),
                 o.operatorPassword.empty() ? "off (no password set)" : "on at /operator");
    if (o.service.roomServerKey.empty())
        std::fprintf(stderr, "zevad-web: room link off (no room key set)\n");

    std::thread stopper([&] {
        int sig = 0;
        if (o.maxSeconds > 0) {
            timespec limit{o.maxSeconds, 0};
            siginfo_t info;
            sig = sigtimedwait(&stopSignals, &info, &limit);
        } else {
            sigwait(&stopSignals, &sig);
        }
        front.stop();
    });
    front.run();
    // run() also returns when the listening socket fails; wake the stopper then.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(stderr, "zevad-web: stopped\n");
    return 0;
}
