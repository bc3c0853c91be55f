/*
 * Holds the one host the library talks to and lends a default host while none is installed.
 */
#include "Global/IHostApplication.h"

namespace {

std::shared_ptr<IHostApplication>& Installed() {
    static std::shared_ptr<IHostApplication> host;
    return host;
}

}  // namespace

// The caller gets no ownership: a later install may destroy this host, so ask again instead of
// keeping the reference.
IHostApplication& HostApplication::get() {
    static IHostApplication absent;
    const std::shared_ptr<IHostApplication>& host = Installed();
    return host ? *host : absent;
}

void HostApplication::install(std::shared_ptr<IHostApplication> host) {
    Installed() = std::move(host);
}

bool HostApplication::isInstalled() {
    return Installed() != nullptr;
}
