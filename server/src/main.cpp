// vorlixa-rank: the game's online ranking server.
//   vorlixa-rank [--db PATH | --postgres CONNINFO] [--port N] [--bind ADDRESS]
//                [--allow-origin ORIGIN]... [--country-db FILE.mmdb]
//                [--retention-days N] [--page FILE] [--rate-burst N] [--rate-per-second N]
//                [--connections-per-address N] [--behind-proxy]
//                [--replayer PATH]... [--require-verified] [--verify-workers N]
//                [--replay-seconds S] [--replay-memory MIB] [--verify-wait S]
//                [--verify-queue N]
//   vorlixa-rank --verify-worker --postgres CONNINFO --replayer PATH... [--verify-workers N]
//                [--replay-seconds S] [--replay-memory MIB]
// A verify worker serves no requests: it verifies the PostgreSQL database's
// jobs until SIGTERM, printing "job ID verified" or "job ID refused: WHY".
// Prints "listening on http://ADDRESS:PORT" once it accepts connections and
// stops within a few seconds on SIGTERM or SIGINT.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "api.h"
#include "http_server.h"
#include "postgres_jobs.h"

namespace {

struct Options {
  std::string db = "vorlixa-rank.db", postgres, bind = "127.0.0.1", countryDb, pageFile;
  int port = 17647;
  std::vector<std::string> origins;
  int retentionDays = 90;
  rank::RateLimit rate;
  rank::HttpLimits http;
  std::vector<std::string> replayers;
  bool requireVerified = false;
  bool verifyWorker = false;
  unsigned verifyWorkers = std::max(1u, std::thread::hardware_concurrency());
  rank::ReplayBounds replay;
  int verifyWaitSeconds = 20;
  std::size_t verifyQueue = 64;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "vorlixa-rank: " << problem << "\n"
            << "usage: vorlixa-rank [--db PATH | --postgres CONNINFO] [--port N] [--bind ADDRESS]\n"
            << "       [--allow-origin ORIGIN]... [--country-db FILE.mmdb] [--retention-days N]\n"
            << "       [--page FILE] [--rate-burst N] [--rate-per-second N]\n"
            << "       [--connections-per-address N] [--behind-proxy]\n"
            << "       [--replayer PATH]... [--require-verified] [--verify-workers N]\n"
            << "       [--replay-seconds S] [--replay-memory MIB] [--verify-wait S]\n"
            << "       [--verify-queue N]\n";
  std::exit(2);
}

long number(const std::string& flag, const std::string& text, long low, long high) {
  try {
    std::size_t used = 0;
    const long v = std::stol(text, &used);
    if (used == text.size() && v >= low && v <= high) return v;
  } catch (const std::exception&) {
  }
  usage(flag + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high));
}

Options parse(int argc, char** argv) {
  Options o;
  bool dbGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") usage("the online ranking server");
    if (flag == "--behind-proxy") {
      o.http.behindProxy = true;
      continue;
    }
    if (flag == "--require-verified") {
      o.requireVerified = true;
      continue;
    }
    if (flag == "--verify-worker") {
      o.verifyWorker = true;
      continue;
    }
    if (i + 1 >= argc) usage(flag + " needs a value");
    const std::string value = argv[++i];
    if (flag == "--db") {
      o.db = value;
      dbGiven = true;
    } else if (flag == "--postgres") {
      o.postgres = value;
    } else if (flag == "--port") {
      o.port = static_cast<int>(number(flag, value, 0, 65535));
    } else if (flag == "--bind") {
      o.bind = value;
    } else if (flag == "--allow-origin") {
      o.origins.push_back(value);
    } else if (flag == "--country-db") {
      o.countryDb = value;
    } else if (flag == "--retention-days") {
      o.retentionDays = static_cast<int>(number(flag, value, 1, 3650));
    } else if (flag == "--page") {
      o.pageFile = value;
    } else if (flag == "--rate-burst") {
      o.rate.burst = static_cast<double>(number(flag, value, 1, 1000000));
    } else if (flag == "--rate-per-second") {
      o.rate.perSecond = static_cast<double>(number(flag, value, 1, 1000000));
    } else if (flag == "--connections-per-address") {
      o.http.perAddress = static_cast<unsigned>(number(flag, value, 0, 100000));
    } else if (flag == "--replayer") {
      o.replayers.push_back(value);
    } else if (flag == "--verify-workers") {
      o.verifyWorkers = static_cast<unsigned>(number(flag, value, 0, 256));
    } else if (flag == "--replay-seconds") {
      o.replay.seconds = static_cast<double>(number(flag, value, 1, 3600));
    } else if (flag == "--replay-memory") {
      o.replay.memoryBytes = static_cast<std::size_t>(number(flag, value, 0, 1 << 20)) << 20;
    } else if (flag == "--verify-wait") {
      o.verifyWaitSeconds = static_cast<int>(number(flag, value, 0, 600));
    } else if (flag == "--verify-queue") {
      o.verifyQueue = static_cast<std::size_t>(number(flag, value, 1, 100000));
    } else {
      usage("unknown option " + flag);
    }
  }
  if (dbGiven && !o.postgres.empty()) usage("--db and --postgres exclude each other");
  if (o.verifyWorker && (o.postgres.empty() || o.replayers.empty()))
    usage("--verify-worker needs --postgres and at least one --replayer");
  if (o.verifyWorkers == 0 && o.postgres.empty() && !o.replayers.empty())
    usage("--verify-workers 0 leaves verification to other processes: only with --postgres");
  // Behind a proxy every connection comes from the proxy's address.
  if (o.http.behindProxy) o.http.perAddress = 0;
  if (o.origins.empty()) o.origins.push_back("http://127.0.0.1:17646");  // the launcher's page
  return o;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// SQLite creates the file but not its folder, and says only "unable to open
// database file" when the folder is missing.
void checkDatabaseFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  const std::string folder = path.substr(0, slash);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw std::runtime_error("the folder " + folder + " of the database " + path +
                             " does not exist: create it (writable by this user) first");
}

// Every connection is a file descriptor; the usual soft limit of 1024 would
// refuse a crowd long before the connection cap does.
unsigned raiseFileLimit(unsigned wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  const rlim_t spare = 64;  // the database, the country file, the threads' own
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted + spare) return wanted;
  return limit.rlim_cur > spare * 2 ? static_cast<unsigned>(limit.rlim_cur - spare) : 64;
}

// Verifies the database's jobs on `verifyWorkers` threads until a stop signal.
int verifyJobs(const Options& o, const std::vector<rank::Replayer>& replayers,
               sigset_t& stopSignals) {
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  const std::string name = std::string(host) + ":" + std::to_string(getpid());
  std::atomic<bool> stop{false};
  std::mutex out;
  const auto log = [&out](int64_t id, const std::string& why) {
    std::lock_guard<std::mutex> lock(out);
    std::cout << "job " << id << (why.empty() ? " verified" : " refused: " + why) << std::endl;
  };
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < std::max(1u, o.verifyWorkers); ++i)
    threads.emplace_back([&] { rank::workJobs(o.postgres, replayers, o.replay, name, stop, log); });
  std::cout << "verifying jobs as " << name << std::endl;
  int signal = 0;
  sigwait(&stopSignals, &signal);
  stop = true;
  for (std::thread& t : threads) t.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Blocked before any thread starts, so only the waiting thread below sees them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  o.http.maxConnections = raiseFileLimit(o.http.maxConnections);

  std::unique_ptr<rank::Store> store;
  std::unique_ptr<rank::CountryLookup> countries;
  rank::ApiConfig config;
  rank::Verification verification;
  try {
    verification.replayers = rank::findReplayers(o.replayers);
    if (o.postgres.empty()) checkDatabaseFolder(o.db);
    store = o.postgres.empty() ? rank::openSqliteStore(o.db)
                               : rank::openPostgresStore(o.postgres, o.http.workers);
    countries = o.countryDb.empty() ? rank::noCountries() : rank::openCountryDatabase(o.countryDb);
    if (!o.pageFile.empty()) config.page = readFile(o.pageFile);
  } catch (const std::exception& e) {
    std::cerr << "vorlixa-rank: " << e.what() << "\n";
    return 1;
  }
  config.allowedOrigins = o.origins;
  config.retentionMs = static_cast<int64_t>(o.retentionDays) * 24 * 3600 * 1000;
  if (o.verifyWorker) return verifyJobs(o, verification.replayers, stopSignals);
  rank::RateLimiter limiter(o.rate);
  for (const rank::Replayer& r : verification.replayers)
    std::cerr << "vorlixa-rank: replays records of core build " << r.buildId << " (" << r.path
              << ")" << std::endl;
  std::unique_ptr<rank::Verifier> verifier;
  if (!verification.replayers.empty()) {
    verifier =
        o.postgres.empty()
            ? std::unique_ptr<rank::Verifier>(std::make_unique<rank::VerifyPool>(
                  *store, o.replay, o.verifyWorkers, o.verifyQueue))
            : rank::openPostgresJobs(o.postgres, verification.replayers, o.replay, o.verifyWorkers);
    verification.verifier = verifier.get();
  }
  verification.required = o.requireVerified;
  verification.wait = std::chrono::seconds(o.verifyWaitSeconds);
  rank::Service service{config, *store, *countries, limiter, verification, {}};

  std::string error;
  const int fd = rank::listenOn(o.bind, o.port, o.http.backlog, error);
  if (fd < 0) {
    std::cerr << "vorlixa-rank: cannot listen on " << o.bind << ":" << o.port << ": " << error
              << "\n";
    return 1;
  }
  const int port = rank::boundPort(fd);
  auto server = rank::startHttpServer(fd, o.http, service, error);
  if (!server) {
    std::cerr << "vorlixa-rank: " << error << "\n";
    return 1;
  }
  const bool v6 = o.bind.find(':') != std::string::npos;
  std::cout << "listening on http://" << (v6 ? "[" + o.bind + "]" : o.bind) << ":" << port
            << std::endl;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  // Answers already being written get two seconds; requests still being
  // read, however slowly, are cut.
  rank::stopHttpServer(*server, std::chrono::seconds(2));
  verifier.reset();  // replays still running are killed; their rows are not stored
  return 0;
}
