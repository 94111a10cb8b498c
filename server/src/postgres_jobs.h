// Verification as jobs in a PostgreSQL table, for servers and verifiers on
// any number of machines sharing one database. A server inserts a job per
// score with a record and waits for its verdict; any verifier (a server's own
// threads, or `vorlixa-rank --verify-worker`) takes the oldest job of a core
// build it knows with FOR UPDATE SKIP LOCKED and keeps the row locked while it
// replays, so a verifier that dies mid-job (its connection drops) leaves the
// job to another. The score row and the job's verdict are written in one
// transaction: no job is done twice, none is lost.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "verify.h"

namespace rank {

// The server's side: jobs go into the table, verdicts come back to `done`;
// `workers` threads of this server verify jobs too (0: others do).
std::unique_ptr<Verifier> openPostgresJobs(const std::string& conninfo,
                                           std::vector<Replayer> replayers, ReplayBounds bounds,
                                           unsigned workers);

// A verifier: takes and verifies jobs until `stop`, reconnecting when the
// database goes away. `log` hears each job finished: its id and verdict ("" verified).
void workJobs(const std::string& conninfo, const std::vector<Replayer>& replayers,
              const ReplayBounds& bounds, const std::string& worker, const std::atomic<bool>& stop,
              const std::function<void(int64_t, const std::string&)>& log);

}  // namespace rank
