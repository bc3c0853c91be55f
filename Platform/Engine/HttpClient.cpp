/*
 * Sends HTTP POST requests from one worker thread and hands the answers to the main thread. A
 * request goes from post into a locked queue, the worker starts it on a curl multi handle, and
 * finish turns the result into a response and posts a task that runs the callback. Each request
 * shares a cancel flag with the client, and its owner guard is checked both during the transfer
 * and before delivery. Destroying the client stops and joins the worker, and callbacks not yet
 * handed to the main thread are destroyed without being called.
 */
#include "Engine/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace engine {
namespace {

// The longest the worker sleeps when neither a socket nor a wakeup stirs it.
constexpr int kPollMs = 200;

void GlobalInitOnce() {
    // curl's global set-up must happen once per process, however many clients are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Job {
    uint64_t id = 0;
    HttpRequest request;
    LifeGuard owner;
    HttpCallback done;
    // Shared with the live table and the delivery task, so a cancel reaches the request at every
    // stage.
    std::shared_ptr<std::atomic<bool>> cancelled;
};

// One running transfer, owned by the worker.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    std::size_t maxBody = 0;
    const std::atomic<bool>* stopping = nullptr;
    // curl writes into this buffer, so the transfer must outlive its easy handle.
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* const transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // With a limit of 100 and 90 bytes stored, 10 more are accepted and 20 abort the transfer.
    if (transfer->body.size() + bytes > transfer->maxBody) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Runs on the worker while curl drives the transfer; a result other than 0 makes curl abort
    // it.
    const auto* const transfer = static_cast<const Transfer*>(user);
    const bool gone = transfer->stopping->load() || transfer->job.cancelled->load() ||
                      !transfer->job.owner.alive();
    return gone ? 1 : 0;
}

}  // namespace

struct HttpClient::Shared {  // NOLINT: shared with the worker and posted tasks
    MainThreadPost postToMain;
    Limits limits;
    // Guards pending, live, nextId and leftovers while the worker runs; the flag and the counter
    // below are atomic instead.
    mutable std::mutex mutex;
    std::vector<Job> pending;
    std::unordered_map<uint64_t, std::shared_ptr<std::atomic<bool>>> live;
    uint64_t nextId = 1;
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> transferring{0};
    std::vector<HttpCallback> leftovers;  // destroyed by the thread that stops the client
    CURLM* multi = nullptr;
    std::weak_ptr<Shared> self;
    std::thread worker;

    void run();
    void start(Job job, std::vector<Transfer*>& running);
    void finish(Transfer* transfer, CURLcode code);
    static void deliver(const std::weak_ptr<Shared>& weak, uint64_t id, const LifeGuard& owner,
                        const std::atomic<bool>& cancelled, const HttpCallback& done,
                        const HttpResponse& response);
    void forget(uint64_t id) {
        const std::lock_guard<std::mutex> lock(mutex);
        live.erase(id);
    }
};

// Delivers on the main thread; forgets the request there so that cancel stays
// effective until the callback has run.
void HttpClient::Shared::deliver(const std::weak_ptr<Shared>& weak, const uint64_t id,
                                 const LifeGuard& owner, const std::atomic<bool>& cancelled,
                                 const HttpCallback& done, const HttpResponse& response) {
    // The entry goes before the callback runs, so a callback that cancels its own id changes
    // nothing. If the client is already gone, the answer is still delivered as long as the owner
    // lives.
    if (const auto shared = weak.lock()) shared->forget(id);
    if (owner.alive() && !cancelled.load() && done) done(response);
}

void HttpClient::Shared::start(Job job, std::vector<Transfer*>& running) {
    // Allocated on its own because curl keeps pointers to it and to its members until finish.
    auto* const transfer = new Transfer;
    transfer->job = std::move(job);
    transfer->maxBody = limits.maxBodyBytes;
    transfer->stopping = &stopping;
    const HttpRequest& request = transfer->job.request;
    // At least 1, because curl reads 0 as its default or as no limit at all.
    const long connectMs = std::clamp(request.connectTimeoutMs, 1, limits.maxTimeoutMs);
    const long readMs = std::clamp(request.readTimeoutMs, 1, limits.maxTimeoutMs);

    CURL* const easy = curl_easy_init();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // curl does not copy the body; it stays valid because the transfer owns the request.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    // This limit covers the whole transfer, connecting included: 5000 ms to connect and 10000 ms
    // to read give 15000 ms in all.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, connectMs + readMs);
    // Keeps curl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    // Without this curl would never call CheckAbort.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, CheckAbort);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    // An empty Expect header stops curl from waiting for a "100 Continue" before it sends a larger
    // body.
    transfer->headers = curl_slist_append(nullptr, "Expect:");
    for (const std::string& header : request.headers) {
        transfer->headers = curl_slist_append(transfer->headers, header.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_multi_add_handle(multi, easy);
    running.push_back(transfer);
}

void HttpClient::Shared::finish(Transfer* transfer, CURLcode code) {
    Job& job = transfer->job;
    // The code no longer matters for a dropped request; only the fate of its callback is left to
    // settle.
    const bool dropped = stopping.load() || job.cancelled->load() || !job.owner.alive();
    if (!dropped) {
        HttpResponse response;
        response.tag = job.request.tag;
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        // Tested before the code, because refusing the data makes curl report a plain write error.
        if (transfer->tooLarge) {
            response.error = "answer larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
            response.failure = HttpFailure::kTooLarge;
        } else if (code != CURLE_OK) {
            response.error =
                transfer->errorText[0] != '\0' ? transfer->errorText : curl_easy_strerror(code);
            response.failure = code == CURLE_COULDNT_CONNECT      ? HttpFailure::kRefused
                               : code == CURLE_OPERATION_TIMEDOUT ? HttpFailure::kTimedOut
                                                                  : HttpFailure::kOther;
        } else if (status < 200 || status > 299) {
            response.error = "HTTP status " + std::to_string(status);
            response.failure = HttpFailure::kStatus;
        }
        response.succeeded = response.error.empty();
        // An answer with an error status keeps its body, so the callback can read what the server
        // said.
        if (!transfer->tooLarge) response.body = std::move(transfer->body);
        // The task holds only a weak link to the client: it may run after the client is gone.
        postToMain([weak = self, id = job.id, response = std::move(response), owner = job.owner,
                    cancelled = job.cancelled, done = std::move(job.done)] {
            deliver(weak, id, owner, *cancelled, done, response);
        });
    } else if (stopping.load()) {
        // Must come before the lock below: forget takes the same mutex, which cannot be locked
        // twice by one thread.
        forget(job.id);
        const std::lock_guard<std::mutex> lock(mutex);
        leftovers.push_back(std::move(job.done));
    } else {
        forget(job.id);
        // The callback may hold screen objects: let it go on the main thread.
        postToMain([done = std::move(job.done)] {});
    }
    // Lowered after the task is posted, so a callback that runs at once may still find its own
    // request counted in inFlight.
    --transferring;
    // The handle leaves the multi handle before it is freed, and the headers and the transfer go
    // last because the handle points into them.
    curl_multi_remove_handle(multi, transfer->easy);
    curl_easy_cleanup(transfer->easy);
    curl_slist_free_all(transfer->headers);
    delete transfer;
}

void HttpClient::Shared::run() {
    std::vector<Transfer*> running;
    while (!stopping.load()) {
        std::vector<Job> fresh;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Takes the whole queue at once, so that post and cancel never wait for network work.
            fresh.swap(pending);
        }
        for (Job& job : fresh) start(std::move(job), running);

        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* const message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // Read before finish, which removes the handle and with it the message.
            const CURLcode code = message->data.result;
            running.erase(std::find(running.begin(), running.end(), transfer));
            finish(transfer, code);
        }
        // Returns early on socket activity or when post or the destructor calls curl_multi_wakeup.
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    // The stop flag is set by now, so finish drops these and keeps their callbacks for the
    // destructor.
    for (Transfer* transfer : running) finish(transfer, CURLE_ABORTED_BY_CALLBACK);
}

HttpClient::HttpClient(MainThreadPost post) : HttpClient(std::move(post), Limits{}) {}

HttpClient::HttpClient(MainThreadPost post, Limits limits) : m_shared(std::make_shared<Shared>()) {
    GlobalInitOnce();
    m_shared->postToMain = std::move(post);
    m_shared->limits = limits;
    m_shared->multi = curl_multi_init();
    m_shared->self = m_shared;
    // Started last, since the worker reads the fields above without a lock. The plain pointer
    // holds because the destructor joins the thread before m_shared is released.
    m_shared->worker = std::thread([shared = m_shared.get()] { shared->run(); });
}

HttpClient::~HttpClient() {
    m_shared->stopping.store(true);
    curl_multi_wakeup(m_shared->multi);
    // From here on the worker is gone, so the multi handle can be freed and the queue emptied
    // without a lock.
    m_shared->worker.join();
    curl_multi_cleanup(m_shared->multi);
    // Requests never started join the leftovers, so their callbacks are destroyed on this thread
    // too.
    for (Job& job : m_shared->pending) m_shared->leftovers.push_back(std::move(job.done));
    m_shared->pending.clear();
    m_shared->leftovers.clear();
}

uint64_t HttpClient::post(HttpRequest request, LifeGuard owner, HttpCallback done) {
    // Ids start at 1, so 0 means nothing was queued and done will not be called.
    if (request.url.empty()) return 0;
    Job job;
    job.request = std::move(request);
    job.owner = std::move(owner);
    job.done = std::move(done);
    job.cancelled = std::make_shared<std::atomic<bool>>(false);
    uint64_t id = 0;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        id = m_shared->nextId++;
        job.id = id;
        m_shared->live.emplace(id, job.cancelled);
        m_shared->pending.push_back(std::move(job));
        // Raised under the lock, before the worker can take the job and lower it again.
        ++m_shared->transferring;
    }
    curl_multi_wakeup(m_shared->multi);
    return id;
}

void HttpClient::cancel(const uint64_t id) {
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    const auto found = m_shared->live.find(id);
    // Only sets the flag; the worker aborts the transfer when curl next calls CheckAbort. An id
    // that is unknown or already finished is ignored.
    if (found != m_shared->live.end()) found->second->store(true);
}

std::size_t HttpClient::inFlight() const {
    // Counts requests still queued as well as those running.
    return m_shared->transferring.load();
}

}  // namespace engine
