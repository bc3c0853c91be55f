#pragma once
// The command line of zevad-web.

#include <string>

#include "Http/HttpFrontEnd.h"
#include "Service/Credential.h"
#include "Web/ServiceSettings.h"

struct WebOptions {
    std::string address = "127.0.0.1";
    int port = 0;
    std::string dataDir;
    std::string postgres;  // libpq connection string; empty: SQLite in dataDir
    int pool = 8;
    std::string sync = "normal";
    op::HashCost hashCost = op::HashCost::Interactive;
    int hashParallel = 2;
    std::string publicUrl;
    std::string operatorPassword;
    int maxSeconds = 0;
    op::HttpSettings http;
    size_t maxPicture = 256 * 1024;
    op::ServiceSettings service;
};

// 0: go on; 1: done (help or version printed); 2: a bad argument (named on stderr).
int ParseWebOptions(int argc, char** argv, WebOptions& o);
