// vorlixa-rank: the game's online ranking server.
//   vorlixa-rank [--db PATH | --postgres CONNINFO] [--port N] [--bind ADDRESS]
//                [--allow-origin ORIGIN]... [--country-db FILE.mmdb]
//                [--retention-days N] [--page FILE] [--rate-burst N] [--rate-per-second N]
// Prints "listening on http://ADDRESS:PORT" once it accepts connections and
// stops cleanly on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "api.h"
#include "connection.h"

namespace {

struct Options {
  std::string db = "vorlixa-rank.db", postgres, bind = "127.0.0.1", countryDb, pageFile;
  int port = 17647;
  std::vector<std::string> origins;
  int retentionDays = 90;
  rank::RateLimit rate;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "vorlixa-rank: " << problem << "\n"
            << "usage: vorlixa-rank [--db PATH | --postgres CONNINFO] [--port N] [--bind ADDRESS]\n"
            << "       [--allow-origin ORIGIN]... [--country-db FILE.mmdb] [--retention-days N]\n"
            << "       [--page FILE] [--rate-burst N] [--rate-per-second N]\n";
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
    } else {
      usage("unknown option " + flag);
    }
  }
  if (dbGiven && !o.postgres.empty()) usage("--db and --postgres exclude each other");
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

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Blocked before any thread starts, so only the waiting thread below sees them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<rank::Store> store;
  std::unique_ptr<rank::CountryLookup> countries;
  rank::ApiConfig config;
  try {
    store = o.postgres.empty() ? rank::openSqliteStore(o.db) : rank::openPostgresStore(o.postgres);
    countries = o.countryDb.empty() ? rank::noCountries() : rank::openCountryDatabase(o.countryDb);
    if (!o.pageFile.empty()) config.page = readFile(o.pageFile);
  } catch (const std::exception& e) {
    std::cerr << "vorlixa-rank: " << e.what() << "\n";
    return 1;
  }
  config.allowedOrigins = o.origins;
  config.retentionMs = static_cast<int64_t>(o.retentionDays) * 24 * 3600 * 1000;
  rank::RateLimiter limiter(o.rate);
  rank::Service service{config, *store, *countries, limiter};

  rank::LimitedServer server(rank::MAX_BODY + 1);  // past MAX_BODY the library answers 413
  rank::installApi(server, service);
  server.set_payload_max_length(rank::MAX_BODY);
  // Backing up the connection loop's own limits on every accepted socket.
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  // An answer goes out in more than one write; without this each one waits
  // for the peer's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  // Enough workers that a few slow clients cannot take every one of them.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  // The library's default adds SO_REUSEPORT, which would let a second server
  // on the same port bind silently and share its connections.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });

  int port = o.port;
  if (o.port == 0) {
    port = server.bind_to_any_port(o.bind.c_str());
  } else if (!server.bind_to_port(o.bind.c_str(), o.port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "vorlixa-rank: cannot listen on " << o.bind << ":" << o.port << "\n";
    return 1;
  }
  const bool v6 = o.bind.find(':') != std::string::npos;
  std::cout << "listening on http://" << (v6 ? "[" + o.bind + "]" : o.bind) << ":" << port
            << std::endl;

  std::thread serving([&server] { server.listen_after_bind(); });
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.stop();
  serving.join();
  return 0;
}
