/*
 * Performs one GET through libcurl's multi interface, so the calling thread can look at a stop
 * flag between short polls. OnData appends into the caller's string up to maxBytes, and OnProgress
 * aborts the transfer once stop is set. Both share a Transfer record that lives on HttpGet's stack
 * for the whole transfer. Unique pointers with deleters free the handles on every return. Every
 * path that gets as far as the poll loop removes the easy handle from the multi handle before they
 * are destroyed.
 */
#include "update/HttpGet.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "update/Descriptor.h"

namespace ravset::update {

namespace {

constexpr const char* kAccept =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
// How long one wait for the socket lasts before the stop flag is looked at.
constexpr int kPollMs = 50;

struct Transfer {
  std::string* body;
  std::size_t maxBytes;
  bool cut = false;  // the answer was longer than maxBytes
  const std::atomic<bool>* stop;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // HttpGet clears the body first and OnData never grows it past maxBytes, so this subtraction
  // stays non-negative.
  const std::size_t room = t->maxBytes - t->body->size();
  // Returning fewer bytes than libcurl delivered ends the transfer with CURLE_WRITE_ERROR.
  // Example: maxBytes 65536, 65000 held and a 1000-byte chunk gives 536 bytes appended, then `cut`
  // is set and 0 is returned.
  if (n > room) {
    t->body->append(data, room);
    t->cut = true;
    return 0;  // enough: ends the transfer
  }
  t->body->append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* t = static_cast<const Transfer*>(user);
  // A nonzero return aborts the transfer; libcurl calls this regularly, also while no data
  // arrives.
  return t->stop->load() ? 1 : 0;
}

void GlobalInit() {
  static std::once_flag once;
  // curl_global_init must run once before any handle is created; the once_flag makes sure only the
  // first caller does it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

bool HttpGet(const std::string& url, const std::atomic<bool>& stop, std::string* body,
             const HttpGetOptions& options) {
  body->clear();
  // An address that is not http or https is refused before libcurl is touched.
  if (!IsWebAddress(url)) return false;
  GlobalInit();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, kAccept));
  if (!easy || !multi || !headers) return false;

  Transfer t{body, options.maxBytes, false, &stop};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // The first request and every redirect are both limited to http and https.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // HTTP error statuses fail the transfer, so an error page's body is never returned.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  // The progress callback is called only when NOPROGRESS is 0.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) return false;

  // The multi interface waits in short slices, so the stop flag is seen even
  // while a server neither answers nor closes.
  int running = 1;
  CURLcode result = CURLE_OK;
  while (running > 0) {
    if (stop.load()) break;
    // `running` drops to 0 when the transfer has finished, successfully or not.
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (running > 0 && curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK)
      break;
  }
  bool done = false;
  int queued = 0;
  // The result comes from the multi message. If the loop was left early, no DONE message exists
  // and `done` stays false.
  while (CURLMsg* m = curl_multi_info_read(multi.get(), &queued)) {
    if (m->msg == CURLMSG_DONE && m->easy_handle == e) {
      done = true;
      result = m->data.result;
    }
  }
  curl_multi_remove_handle(multi.get(), e);
  // A transfer cut at maxBytes ends in CURLE_WRITE_ERROR but still counts as success, with the
  // body already trimmed.
  const bool ok =
      done && !stop.load() && (result == CURLE_OK || (t.cut && result == CURLE_WRITE_ERROR));
  if (!ok) body->clear();
  return ok;
}

}  // namespace ravset::update
