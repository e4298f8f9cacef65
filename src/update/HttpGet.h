// One GET of a small text over http or https on the calling thread, ending
// early when a stop flag is set.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace ravset::update {

struct HttpGetOptions {
  long connectTimeoutMs = 2000;
  long totalTimeoutMs = 30000;  // a server that trickles forever is given up
  std::size_t maxBytes = 64 * 1024;
  int maxRedirects = 3;
};

// The body of a successful (2xx) answer, cut to maxBytes, in *body. False on
// any failure, a refused scheme (only http and https, also for redirects), or
// when `stop` became true; *body is then empty. Returns within about 50 ms of
// `stop` being set.
bool HttpGet(const std::string& url, const std::atomic<bool>& stop, std::string* body,
             const HttpGetOptions& options = {});

}  // namespace ravset::update
